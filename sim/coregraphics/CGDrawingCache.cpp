#include "coregraphics/CGDrawingCache.h"

#include <cairo.h>

namespace cg {

namespace {
// Past this many pictures the cache starts over: a run that keeps drawing new pictures (icons of
// thousands of apps at many sizes) is bounded, and a frame repaints what it needs again.
constexpr size_t kMaxEntries = 512;
}  // namespace

DrawingCache::~DrawingCache() { clear(); }

void DrawingCache::clear() {
    for (auto& [key, e] : entries_) cairo_surface_destroy(e.surface);
    entries_.clear();
}

cairo_surface_t* DrawingCache::find(const std::string& key, const std::string& version, int width, int height) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    Entry& e = it->second;
    if (e.version != version || e.width != width || e.height != height) return nullptr;
    e.frame = frame_;
    return e.surface;
}

void DrawingCache::endFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.frame != frame_) {
            cairo_surface_destroy(it->second.surface);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

void DrawingCache::store(const std::string& key, Entry entry) {
    entry.frame = frame_;
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        cairo_surface_destroy(it->second.surface);
        it->second = std::move(entry);
        return;
    }
    if (entries_.size() >= kMaxEntries) clear();
    entries_.emplace(key, std::move(entry));
}

}  // namespace cg
