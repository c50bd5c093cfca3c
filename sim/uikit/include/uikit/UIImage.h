#pragma once
// Decoded pictures with the scale they are drawn at. The pixels are a shared, immutable
// cg::Bitmap: images read from one unchanged file share one.

#include "coregraphics/CGBitmap.h"
#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

class NSData;

class UIImage : public rt::Object {
    RT_OBJECT(UIImage, rt::Object)
public:
    UIImage() = default;
    using Pixels = std::shared_ptr<const cg::Bitmap>;
    UIImage(int pixelWidth, int pixelHeight, std::vector<uint32_t> argb, CGFloat scale, std::string source);
    UIImage(cg::Bitmap bitmap, CGFloat scale, std::string source);
    // Shares already decoded pixels.
    UIImage(Pixels bitmap, CGFloat scale, std::string source);

    // Null when the file is missing or is not a PNG or JPEG image that decodes.
    static rt::Ref<UIImage> imageWithContentsOfFile(std::string_view devicePath);
    // Null for null or undecodable data.
    static rt::Ref<UIImage> imageWithData(NSData* data);
    static rt::Ref<UIImage> imageWithBytes(const void* bytes, size_t length);

    // In points: pixels divided by the scale of the main screen at load time.
    CGSize size() const;
    CGFloat scale() const { return scale_; }
    int pixelWidth() const { return pixels_->width; }
    int pixelHeight() const { return pixels_->height; }
    const std::vector<uint32_t>& pixels() const { return pixels_->pixels; }
    const Pixels& bitmap() const { return pixels_; }
    // The device path it was read from, or "data".
    const std::string& source() const { return source_; }

private:
    Pixels pixels_ = std::make_shared<const cg::Bitmap>();
    CGFloat scale_ = 1;
    std::string source_;
};

namespace uikit {
// Decoders, exposed for tests: false (and `out` untouched) for anything that is not a complete image.
bool decodePNG(const void* bytes, size_t length, int& width, int& height, std::vector<uint32_t>& out);
bool decodeJPEG(const void* bytes, size_t length, int& width, int& height, std::vector<uint32_t>& out);
}  // namespace uikit
