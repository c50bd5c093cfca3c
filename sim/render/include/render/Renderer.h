#pragma once
// Draws the simulated screen as it is at the clock's instant: what SpringBoard shows behind
// (a home screen of app icons, the front app, or the lock screen), then every window on screen by
// level with each view in its presentation geometry. Drawing and PNG encoding are separate steps,
// so a recording or a benchmark can draw many frames and encode only what it keeps.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class UIImage;

namespace render {

// Premultiplied ARGB32 pixels, native byte order, rows of exactly `width` pixels.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool empty() const { return pixels.empty(); }
};

struct AppTile {
    std::string name;
    const UIImage* icon = nullptr;  // null: a generated tile
    std::string identifier;
};

// What SpringBoard shows under the windows. The simulator fills it from SpringBoard's state; a
// test or benchmark can fill it by hand.
struct Backdrop {
    std::vector<AppTile> homeApps;     // the first page of the home screen, in grid order
    std::vector<AppTile> dockApps;     // at most four
    bool hasFrontApp = false;
    AppTile frontApp;                  // drawn as a plain app screen when present
    bool locked = false;
    std::string timeText = "9:41";
    std::string dateText;
    std::string carrier = "Carrier";
    double brightness = -1;            // 0..1 dims the whole picture; negative: not applied
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the main screen at `pixelScale` pixels per point (0: the screen's own scale).
    void draw(const Backdrop& backdrop, double pixelScale = 0);

    int width() const;
    int height() const;
    // The drawn pixels, valid until the next draw; rows `stride()` bytes apart.
    const uint8_t* data() const;
    int stride() const;
    Image snapshot() const;

    // Drops the cached home screen (done by itself when the backdrop or the size changes).
    void invalidateBackdrop();
    // Drops every cached picture and the pictures it holds (before the device they came from goes).
    void clearCaches();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// PNG encoding, apart from drawing. `writePng` writes through platform::AtomicFile, so a failed
// write leaves no partial file; false with a message naming the file.
std::vector<uint8_t> encodePng(const Image& image);
bool writePng(const Image& image, const std::filesystem::path& path, std::string* error);

// A smaller copy (box filter).
Image scaled(const Image& image, int width, int height);

// A grid of labelled thumbnails on a dark sheet, `columns` across (0: a square-ish grid).
Image contactSheet(const std::vector<std::pair<std::string, Image>>& frames, int columns, int thumbWidth = 160);

}  // namespace render
