#pragma once
// Runs the built springboard-sim as people do, in a scratch folder, and reads what it left.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tooltest {

namespace fs = std::filesystem;

struct Scratch {
    fs::path path;
    Scratch() {
        static int n = 0;
        path = fs::temp_directory_path() / ("sbsim-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path write(const std::string& name, const std::string& text) const {
        fs::path p = path / name;
        std::ofstream(p) << text;
        return p;
    }
};

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string quoteArg(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs springboard-sim with `args` (each quoted for the shell) in `cwd`. A run that hangs is ended
// after two minutes (status 124), so a test fails instead of waiting for ever.
inline ToolRun runTool(const std::vector<std::string>& args, const fs::path& cwd) {
    fs::path outFile = cwd / ".stdout", errFile = cwd / ".stderr";
    std::string cmd = "cd " + quoteArg(cwd.string()) + " && timeout 120 " + quoteArg(SPRINGBOARD_SIM_PATH);
    // Appended piece by piece: in `" " + quoteArg(a)` GCC 12 at -O3 sees a false overlapping copy.
    for (const auto& a : args) cmd.append(" ").append(quoteArg(a));
    cmd.append(" >").append(quoteArg(outFile.string())).append(" 2>").append(quoteArg(errFile.string()));
    int raw = std::system(cmd.c_str());
    ToolRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return r;
}

// Files below `dir`, hidden ones (a temporary file left behind) included; the captured output of
// runTool is not counted.
inline std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string name = fs::relative(e.path(), dir).string();
        if (e.is_regular_file() && name != ".stdout" && name != ".stderr") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tooltest
