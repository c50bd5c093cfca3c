#pragma once
// Pictures a context keeps at device pixels across frames: images resampled to the size they are
// drawn at, and whatever a view asked to keep (see Context::drawCached). Whoever draws frame after
// frame owns one and hands it to each frame's context.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

typedef struct _cairo_surface cairo_surface_t;

namespace cg {

class DrawingCache {
public:
    DrawingCache() = default;
    ~DrawingCache();
    DrawingCache(const DrawingCache&) = delete;
    DrawingCache& operator=(const DrawingCache&) = delete;

    // Drops every picture and what the pictures hold.
    void clear();
    // Ends a frame: drops the pictures that the frame did not draw. Views are made and released all
    // the time (every opening of a panel builds new ones), so a picture kept past its last frame
    // would only hold memory until the bound below is reached.
    void endFrame();
    size_t size() const { return entries_.size(); }

private:
    friend class Context;
    struct Entry {
        std::string version;
        int width = 0, height = 0;
        std::shared_ptr<const void> keep;
        cairo_surface_t* surface = nullptr;
        unsigned frame = 0;
    };
    // The picture under `key` when it is of this version and size, else null.
    cairo_surface_t* find(const std::string& key, const std::string& version, int width, int height);
    // Keeps `surface` (taking it over) under `key`, replacing an older picture there.
    void store(const std::string& key, Entry entry);

    std::unordered_map<std::string, Entry> entries_;
    unsigned frame_ = 0;
};

}  // namespace cg
