// What a session writes and checks: screenshots, recordings, contact sheets, state dumps and
// expectations. Every file goes through the platform's one writer, so an error leaves nothing.

#include "Session.h"

#include "ContactSheet.h"
#include "Expect.h"
#include "StateDump.h"

#include "coregraphics/CGPng.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

#include <cmath>

namespace sim {

namespace {

// Encodes the bitmap as PNG and writes it with the platform's atomic writer. An empty encoding and
// a failed write both throw a CommandError that starts with the path.
void writePng(const cg::Bitmap& picture, const std::filesystem::path& path) {
    const std::vector<uint8_t> png = cg::encodePng(picture);
    if (png.empty()) throw CommandError(path.string() + ": nothing to encode");
    std::string error;
    if (!platform::writeFileAtomically(path, png.data(), png.size(), &error))
        throw CommandError(path.string() + ": " + error);
}

}  // namespace

// Relative names go under options_.outDir and absolute ones are kept as given. The parent folder
// is created before returning, so every writer can assume it exists. With outDir "out",
// "shots/a.png" becomes "out/shots/a.png" and creates "out/shots". A bare name with no folder
// makes the check use ".".
std::filesystem::path Session::outputPath(const std::string& name) const {
    std::filesystem::path p(name);
    if (!p.is_absolute()) p = options_.outDir / p;
    std::filesystem::path folder = p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw CommandError("cannot make the folder '" + p.parent_path().string() + "': " + ec.message());
    return p;
}

// Called only after a file is complete. It adds the file to the tally, logs it and tells the
// observer, in that order.
void Session::wrote(const std::filesystem::path& file) {
    tally_.written.push_back(file);
    log("           wrote " + file.string());
    observer_.wrote(file);
}

void Session::writeScreenshot(const Command& c) {
    std::filesystem::path p = outputPath(c.name);
    writePng(screen_.picture(), p);
    wrote(p);
}

// Only one recording runs at a time. recordingLine_ is kept so that a second 'record' can name the
// line where the first one began.
void Session::startRecording(const Command& c) {
    if (recording_) throw CommandError("already recording since line " + std::to_string(recordingLine_));
    recording_ = std::make_unique<Recording>(outputPath(c.name), c.number, screen_);
    recordingLine_ = c.line;
}

void Session::stopRecording() {
    if (!recording_) throw CommandError("'stop' without a 'record' before it");
    // Moving the recording out clears recording_ before finish() runs, so the session counts as
    // stopped even if finish throws. A later 'record' can then start.
    std::unique_ptr<Recording> recording = std::move(recording_);
    int frames = recording->finish();
    log("           " + std::to_string(frames) + " distinct frames");
    wrote(recording->path());
}

// With no name the dump goes to the observer as printed text and no file is written. The text
// always ends with a newline.
void Session::writeDump(const Command& c) {
    std::string text = json::write(buildStateDump(device_.get()).document) + "\n";
    if (c.name.empty()) {
        observer_.printed(text);
        return;
    }
    std::filesystem::path p = outputPath(c.name);
    std::string error;
    if (!platform::writeFileAtomically(p, text, &error)) throw CommandError(p.string() + ": " + error);
    wrote(p);
}

// A failed expectation does not throw. It is counted, logged and reported to the observer, and the
// session goes on to the next command.
void Session::expect(const Command& c) {
    ExpectResult r = evaluateExpect(buildStateDump(device_.get()).document, c.name, c.op, c.expected);
    ++tally_.expectations;
    if (!r.passed) {
        ++tally_.failedExpectations;
        log("           FAILED (found " + r.found + ")");
    }
    observer_.expectation({options_.source, c.line, c.text, r.passed, r.found});
}

// With every <= 0 this takes one capture labelled c.value. Otherwise it takes n+1 captures at
// offsets 0, every, …, n·every and advances the clock between them but not after the last. The
// 1e-9 absorbs floating error: number 0.3 and every 0.1 give 2.9999999999999996, which becomes n =
// 3 and not 2.
void Session::capture(const Command& c) {
    if (c.every <= 0) {
        captures_.emplace_back(c.value, screen_.picture(1.0));
        return;
    }
    int n = int(std::floor(c.number / c.every + 1e-9));
    for (int k = 0; k <= n; ++k) {
        captures_.emplace_back(c.value + " +" + json::formatNumber(k * c.every) + "s", screen_.picture(1.0));
        if (k < n) platform::advance(c.every);
    }
}

// Captures are cleared only after the sheet is written, so a failed write keeps them for another
// try. A successful sheet leaves the next one starting empty.
void Session::writeSheet(const Command& c) {
    if (captures_.empty()) throw CommandError("nothing captured for the sheet (use 'capture' first)");
    std::filesystem::path p = outputPath(c.name);
    writePng(contactSheet(captures_, c.count), p);
    captures_.clear();
    wrote(p);
}

}  // namespace sim
