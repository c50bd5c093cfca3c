/*
 * Plays test cases in forked worker processes and gathers their results. For each case, runCases
 * makes two anonymous memory files and forks. The child runs work(): its standard output and error
 * go to one file, an alarm is set for the time limit, playCase plays the case through a Collector
 * observer, and the result is written as JSON into the other file. The parent waits for any child,
 * and reap() reads both files and turns a crash, a timeout or a missing result into a Stopped
 * result carrying the captured output. At most `jobs` workers live at once, and results are stored
 * by case index whatever the finish order.
 */
#include "TestRunner.h"

#include "Session.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <map>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// What a worker hands back, one JSON document. Invalid UTF-8 (a scenario may name anything) is
// replaced rather than refused, so a result always crosses.
using Wire = nlohmann::json;

// Failures travel as four-element arrays [file, line, text, found], the shape decode reads back;
// the replace handler swaps invalid UTF-8 for U+FFFD instead of throwing.
std::string encode(const TestResult& r) {
    Wire w;
    w["outcome"] = int(r.outcome);
    w["error"] = r.error;
    w["log"] = r.log;
    w["expectations"] = r.expectations;
    w["seconds"] = r.seconds;
    w["virtualSeconds"] = r.virtualSeconds;
    w["failures"] = Wire::array();
    for (const TestFailure& f : r.failures) w["failures"].push_back({f.file, f.line, f.text, f.found});
    return w.dump(-1, ' ', false, Wire::error_handler_t::replace);
}

bool decode(const std::string& text, TestResult& r) {
    // With exceptions off, malformed text yields a discarded value; missing keys or wrong types
    // still throw from at() and get(), which is caught below.
    Wire w = Wire::parse(text, nullptr, false);
    if (w.is_discarded() || !w.is_object()) return false;
    try {
        r.outcome = TestResult::Outcome(w.at("outcome").get<int>());
        r.error = w.at("error").get<std::string>();
        r.log = w.at("log").get<std::string>();
        r.expectations = w.at("expectations").get<int>();
        r.seconds = w.at("seconds").get<double>();
        r.virtualSeconds = w.at("virtualSeconds").get<double>();
        for (const Wire& f : w.at("failures"))
            r.failures.push_back({f.at(0).get<std::string>(), f.at(1).get<int>(), f.at(2).get<std::string>(),
                                  f.at(3).get<std::string>()});
    } catch (const Wire::exception&) {
        return false;
    }
    return true;
}

// Routes the session's observer callbacks into a TestResult: log lines, printed text and warnings
// all go into log, and only failed expectations are kept.
class Collector : public SessionObserver {
public:
    explicit Collector(TestResult& result) : r_(result) {}
    void log(const std::string& line) override { r_.log += line + "\n"; }
    // Printed text is appended as is, without an added newline.
    void printed(const std::string& text) override { r_.log += text; }
    void warning(const std::string& message) override { r_.log += "warning: " + message + "\n"; }
    void expectation(const ExpectationRecord& e) override {
        if (!e.passed) r_.failures.push_back({e.file, e.line, e.text, e.found});
    }

private:
    TestResult& r_;
};

std::string readAll(int fd) {
    std::string text;
    // The worker's writes moved the file offset, which the parent's descriptor shares after fork,
    // so reading first seeks back to 0; a failed seek gives an empty string.
    if (lseek(fd, 0, SEEK_SET) < 0) return text;
    char buf[65536];
    // Reads to end of file, retrying on EINTR; any other error keeps what was read so far.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, size_t(n));
    }
    return text;
}

// Loops because write may take fewer bytes than asked; EINTR retries, and any other error drops
// the rest.
void writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        done += size_t(n);
    }
}

// A file with no name, shared with the worker across fork: nothing to clean up whatever happens.
int anonymousFile(const char* name) {
    // MFD_CLOEXEC closes the file only on exec; a forked child still inherits it.
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::string("cannot make a file for a run's result: ") + std::strerror(errno));
    return fd;
}

// One live worker, kept in runCases' map under its process id.
struct Worker {
    size_t index = 0;
    int result = -1;  // the worker's JSON
    int output = -1;  // whatever the worker wrote to its standard output and error
    // Used for the elapsed time of a run that ends without a result.
    Clock::time_point started;
};

[[noreturn]] void work(const TestCase& c, const Worker& w, unsigned timeLimit) {
    // Anything the platform prints, a sanitizer's report included, belongs to this run.
    int devNull = open("/dev/null", O_RDONLY);
    // Standard input comes from /dev/null so a run cannot wait on the terminal; if it cannot be
    // opened, input is left as inherited.
    if (devNull >= 0) dup2(devNull, 0);
    dup2(w.output, 1);
    dup2(w.output, 2);
    // The default action makes SIGALRM end the process even if the runner had installed a handler,
    // which fork would carry over; a limit of 0 arms no alarm.
    signal(SIGALRM, SIG_DFL);
    alarm(timeLimit);
    TestResult r = playCase(c);
    writeAll(w.result, encode(r));
    // Not exit(): the runner's own static objects and buffers are not this process's to flush.
    _exit(0);
}

// Both files are read before the status is judged; a decoded result from a process that did not
// exit with 0 is thrown away.
TestResult reap(const Worker& w, int status, unsigned timeLimit) {
    TestResult r;
    std::string output = readAll(w.output);
    bool decoded = decode(readAll(w.result), r);
    // A worker ended by SIGALRM hit the time limit, another signal is a crash, and a normal exit
    // without valid JSON reports its exit status.
    if (!decoded || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        r = TestResult{};
        r.outcome = TestResult::Outcome::Stopped;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
            r.error = "the run took more than " + std::to_string(timeLimit) + " s and was ended";
        else if (WIFSIGNALED(status))
            r.error = std::string("the run crashed: ") + strsignal(WTERMSIG(status));
        else
            r.error = "the run's process exited with status " + std::to_string(WEXITSTATUS(status)) +
                      " without a result";
        r.log = output;
        // Here seconds runs from fork to reaping, the only timing left without the worker's own
        // result.
        r.seconds = std::chrono::duration<double>(Clock::now() - w.started).count();
    } else if (!output.empty()) {
        // Whatever the worker printed directly goes after the collected log.
        r.log += output;
    }
    close(w.result);
    close(w.output);
    return r;
}

}  // namespace

// Lowercases letters and digits and turns each run of other characters into one '-', dropping
// leading and trailing ones: "iPod touch (5th generation)" gives "ipod-touch-5th-generation".
std::string deviceSlug(const device::DeviceProfile& d) {
    std::string slug;
    bool gap = false;
    for (char ch : d.name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c)) {
            // A gap only counts once something has been written, so no slug starts with '-', and a
            // gap at the end is never emitted.
            gap = !slug.empty();
            continue;
        }
        if (gap) slug += '-';
        gap = false;
        slug += static_cast<char>(std::tolower(c));
    }
    return slug;
}

TestResult playCase(const TestCase& c) {
    TestResult r;
    Collector collector(r);
    SessionOptions options;
    options.source = c.scenario->file;
    options.outDir = c.outDir;
    options.scenarioDir = c.scenarioDir;
    options.observer = &collector;
    auto started = Clock::now();
    try {
        Session session(options);
        // The case's device and version are imposed on the session's plan before playing.
        session.plan().imposeDevice(c.device->name);
        session.plan().imposeVersion(c.systemVersion);
        session.play(*c.scenario);
        r.expectations = session.tally().expectations;
        r.virtualSeconds = session.now();
        // Failed only if the Collector recorded a failed expectation.
        r.outcome = r.failures.empty() ? TestResult::Outcome::Passed : TestResult::Outcome::Failed;
    } catch (const ScenarioError& e) {
        r.outcome = TestResult::Outcome::Stopped;
        // A ScenarioError's message is kept as is; any other exception gets the scenario file as
        // prefix.
        r.error = e.what();
    } catch (const std::exception& e) {
        r.outcome = TestResult::Outcome::Stopped;
        r.error = c.scenario->file + ": " + e.what();
    }
    // Timed on both the normal and the exception paths.
    r.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    return r;
}

std::vector<TestResult> runCases(const std::vector<TestCase>& cases, const RunnerOptions& options,
                                 const std::function<void(size_t, const TestResult&)>& finished) {
    std::vector<TestResult> results(cases.size());
    std::map<pid_t, Worker> running;
    size_t next = 0;
    bool stopping = false;
    // A jobs value below 1 is treated as 1.
    const int jobs = options.jobs < 1 ? 1 : options.jobs;
    while (true) {
        // Starts workers until `jobs` are alive, every case has started, or fail-fast has stopped
        // new starts.
        while (!stopping && next < cases.size() && int(running.size()) < jobs) {
            Worker w;
            w.index = next;
            w.result = anonymousFile("springboard-sim-result");
            w.output = anonymousFile("springboard-sim-output");
            w.started = Clock::now();
            // Flushes stdio buffers so the child does not inherit and write a second time output
            // the parent had buffered.
            std::fflush(nullptr);
            pid_t pid = fork();
            if (pid < 0) {
                close(w.result);
                close(w.output);
                // A fork failure is fatal only when nothing is running; otherwise the loop waits
                // for a worker to end and tries again.
                if (running.empty()) throw std::runtime_error(std::string("cannot start a run: ") + std::strerror(errno));
                break;  // out of processes for now: wait for one to end
            }
            // work never returns, so the child never reaches the lines below.
            if (pid == 0) work(cases[next], w, options.timeLimit);
            running[pid] = w;
            ++next;
        }
        // Ends when no worker is alive and none can be started.
        if (running.empty()) break;
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("waiting for a run: ") + std::strerror(errno));
        }
        auto it = running.find(pid);
        // A child not in the map is ignored.
        if (it == running.end()) continue;
        Worker w = it->second;
        running.erase(it);
        results[w.index] = reap(w, status, options.timeLimit);
        // Fail-fast stops new starts, but workers already running are still reaped and reported;
        // unstarted cases keep the default NotRun outcome.
        if (options.failFast && results[w.index].outcome != TestResult::Outcome::Passed) stopping = true;
        // finished is called only for cases that actually ran, in finish order.
        finished(w.index, results[w.index]);
    }
    return results;
}

}  // namespace sim
