// A scenario is a file people pass around, so the tool treats it as untrusted: output files stay
// below --out, files placed in the device root stay inside it (neither ".." nor a link leads out),
// and a local file is read only when it is a regular file of at most 16 MiB, so a FIFO, a device
// or a huge file is an error instead of a hang. Each hostile line stops the run with FILE:LINE and
// status 2, and leaves nothing anywhere.

#include "ToolSupport.h"

#include <sys/stat.h>

namespace {

using namespace tooltest;

TEST(HostileScenario, EachLineStopsWithFileAndLineAndLeavesNothing) {
    struct Case {
        std::string text;
        std::string where;
        std::string words;
        bool withRoot = false;  // run on the prepared device root (with links in it)
    };
    Scratch s;
    const fs::path outside = s.path / "outside";
    const std::string absolute = (outside / "abs.png").string();
    const Case cases[] = {
        // Output names.
        {"screenshot ../x.png\n", "s.scn:1: ", "'../x.png' climbs out of --out with '..'"},
        {"wait 1\nscreenshot ok.png\nscreenshot shots/../../x.png\n", "s.scn:3: ", "climbs out of --out with '..'"},
        {"screenshot " + absolute + "\n", "s.scn:1: ", "is an absolute path; output files are named relative to --out"},
        {"record ../r.gif\nstop\n", "s.scn:1: ", "'../r.gif' climbs out of --out"},
        {"capture a\nsheet ../sheet.png\n", "s.scn:2: ", "'../sheet.png' climbs out of --out"},
        {"dump ../d.json\n", "s.scn:1: ", "'../d.json' climbs out of --out"},
        {"dump /d.json\n", "s.scn:1: ", "'/d.json' is an absolute path"},
        {"screenshot shots/\n", "s.scn:1: ", "'shots/' names a folder, not a file"},
        // Device paths.
        {"file /../outside/x local.txt\n", "s.scn:1: ", "climbs with '..'; a file stays inside the device root"},
        {"file /var/../../outside/x local.txt\n", "s.scn:1: ", "climbs with '..'"},
        {"file /var/mobile/ local.txt\n", "s.scn:1: ", "names a folder, not a file"},
        {"wait 0\nfile /x local.txt\n", "s.scn:2: ", "setup command 'file' after the first action"},
        {"apps com.a\nfile /out-relative/x local.txt\nactivate\n", "s.scn:2: ",
         "file: cannot place '/out-relative/x': '/out-relative' is a symbolic link", true},
        {"file /var/out-absolute/deeper/x local.txt\n", "s.scn:1: ",
         "'/var/out-absolute' is a symbolic link; nothing is placed through a link", true},
        {"file /var/prefs.plist local.txt\n", "s.scn:1: ",
         "file: cannot place '/var/prefs.plist': is a symbolic link; a file is never written through a link", true},
        // Local files.
        {"file /x fifo\n", "s.scn:1: ", "/fifo': not a regular file"},
        {"file /x /dev/zero\n", "s.scn:1: ", "file: cannot read '/dev/zero': not a regular file"},
        {"file /x huge.bin\n", "s.scn:1: ", "huge.bin': file of 16777217 bytes exceeds the limit of 16777216"},
        {"file /x .\n", "s.scn:1: ", "is a folder"},
        {"file /x missing.txt\n", "s.scn:1: ", "missing.txt': No such file or directory"},
        {"apps com.a\nplaying com.a artwork fifo\n", "s.scn:2: ", "artwork: cannot read '"},
        {"apps com.a\nplaying com.a artwork /dev/zero\n", "s.scn:2: ", "artwork: cannot read '/dev/zero': not a regular file"},
        {"apps com.a\nwait 0\nmedia com.a artwork fifo\n", "s.scn:3: ", "/fifo': not a regular file"},
    };

    s.write("local.txt", "payload");
    ASSERT_EQ(::mkfifo((s.path / "fifo").c_str(), 0600), 0);
    {
        // One byte over the cap, and sparse, so it costs no disk.
        std::ofstream huge(s.path / "huge.bin", std::ios::binary);
        huge.seekp((16 << 20), std::ios::beg);
        huge.put('x');
    }
    const fs::path root = s.path / "root";
    fs::create_directories(root / "var");
    fs::create_directories(outside);
    fs::create_symlink("../outside", root / "out-relative");
    fs::create_symlink(outside, root / "var" / "out-absolute");
    fs::create_symlink(outside / "prefs.plist", root / "var" / "prefs.plist");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fs::remove_all(s.path / "out");
        fs::create_directories(s.path / "out");
        s.write("s.scn", c.text);
        std::vector<std::string> args = {"run", "s.scn", "--out", "out", "--quiet"};
        if (c.withRoot) args.insert(args.end(), {"--root", root.string()});
        ToolRun r = runTool(args, s.path);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.err.rfind(c.where, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
        EXPECT_TRUE(filesIn(s.path / "out").empty());
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists(s.path / "x.png") || fs::exists(s.path / "r.gif") || fs::exists(s.path / "d.json") ||
                     fs::exists(s.path / "sheet.png") || fs::exists("/d.json"));
    }
    // The links in the root are as they were.
    EXPECT_TRUE(fs::is_symlink(root / "var" / "prefs.plist"));
    EXPECT_EQ(filesIn(root), std::vector<std::string>{});
}

// What stays inside is written as asked: output in folders below --out (made when missing), and
// files placed in new folders of the device root.
TEST(HostileScenario, NamesThatStayInsideAreWritten) {
    Scratch s;
    s.write("local.txt", "payload");
    const fs::path root = s.path / "root";
    fs::create_directories(root / "Library/MobileSubstrate/DynamicLibraries");
    s.write("s.scn",
            "file /var/mobile/new/folder/placed.txt local.txt\n"
            "screenshot shots/./a.png\n"
            "dump shots/deeper/d.json\n");
    ToolRun r = runTool({"run", "s.scn", "--out", "out", "--root", root.string(), "--quiet"}, s.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesIn(s.path / "out"), (std::vector<std::string>{"shots/a.png", "shots/deeper/d.json"}));
    EXPECT_EQ(readFile(root / "var/mobile/new/folder/placed.txt"), "payload");
}

}  // namespace
