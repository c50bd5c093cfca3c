/*
 * Turns PNG or JPEG bytes, taken from memory or from a host file, into shared premultiplied ARGB
 * bitmaps wrapped in UIImage objects. Both factories lead to decodeBytes, which tries the PNG
 * decoder and then the JPEG decoder; each decoder refuses data without its own signature, so at
 * most one does real work. File loads map the device path to a host path and then go through
 * decodeFile. decodeFile keeps decoded bitmaps keyed by host path and reuses one while the file's
 * modification time and size stay the same. Images built from one cached entry share the same
 * immutable bitmap.
 */
#include "uikit/UIImage.h"

#include "platform/FileSystem.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include <jpeglib.h>
#include <png.h>

#include "foundation/NSData.h"
#include "platform/Process.h"

UIImage::UIImage(int w, int h, std::vector<uint32_t> argb, CGFloat scale, std::string source)
    : UIImage(cg::Bitmap(w, h, std::move(argb)), scale, std::move(source)) {}

UIImage::UIImage(cg::Bitmap bitmap, CGFloat scale, std::string source)
    : UIImage(std::make_shared<const cg::Bitmap>(std::move(bitmap)), scale, std::move(source)) {}

// A null bitmap becomes an empty one and a scale of zero or less becomes 1, so pixels_ is never
// null and size() never divides by zero.
UIImage::UIImage(Pixels bitmap, CGFloat scale, std::string source)
    : pixels_(bitmap ? std::move(bitmap) : std::make_shared<const cg::Bitmap>()),
      scale_(scale > 0 ? scale : 1),
      source_(std::move(source)) {}

// Size in points: a 200x100 bitmap at scale 2 gives 100x50.
CGSize UIImage::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

namespace uikit {

// Outputs are written only on success. On failure, width, height and out keep their earlier
// values, which lets decodeBytes pass the same bitmap on to the JPEG decoder.
bool decodePNG(const void* bytes, size_t length, int& width, int& height, std::vector<uint32_t>& out) {
    if (!bytes || length < 8 || png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) != 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, length)) return false;
    // BGRA bytes are a native ARGB32 word on a little-endian host; the alpha is premultiplied below.
    image.format = PNG_FORMAT_BGRA;
    // Empty images, and images wider or taller than 16384 pixels, are refused before any pixel
    // buffer is allocated.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return false;
    }
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // Multiplies each colour channel by alpha with rounding: alpha 128 and channel 255 give
    // (255*128+127)/255 = 128. Opaque pixels are left as they are.
    for (uint32_t& p : pixels) {
        uint32_t a = p >> 24;
        if (a == 255) continue;
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        p = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
    }
    width = int(image.width);
    height = int(image.height);
    out = std::move(pixels);
    return true;
}

namespace {
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr, int) {}
void jpegNoMessage(j_common_ptr) {}
}  // namespace

bool decodeJPEG(const void* bytes, size_t length, int& width, int& height, std::vector<uint32_t>& out) {
    auto* b = static_cast<const unsigned char*>(bytes);
    // Only data that starts with the JPEG start-of-image marker is tried.
    if (!b || length < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    // Library errors longjmp back to the setjmp below instead of ending the process, and warnings
    // and messages are dropped.
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    err.mgr.output_message = jpegNoMessage;
    // Everything that must be released on the error path lives outside the jump.
    std::vector<uint32_t>* pixels = new std::vector<uint32_t>();
    std::vector<unsigned char>* row = new std::vector<unsigned char>();
    // Declared volatile so that a value set before a longjmp can still be relied on after it.
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, b, static_cast<unsigned long>(length));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            // Asks for three-component RGB output whatever the source colour space is; the check
            // below refuses anything else.
            info.out_color_space = JCS_RGB;
            jpeg_start_decompress(&info);
            if (info.output_width > 0 && info.output_height > 0 && info.output_width <= 16384 &&
                info.output_height <= 16384 && info.output_components == 3) {
                pixels->resize(size_t(info.output_width) * info.output_height);
                row->resize(size_t(info.output_width) * 3);
                while (info.output_scanline < info.output_height) {
                    unsigned y = info.output_scanline;
                    JSAMPROW rows[1] = {row->data()};
                    // A short read leaves the scanline count below the height, so ok stays false.
                    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
                    uint32_t* dst = pixels->data() + size_t(y) * info.output_width;
                    for (unsigned x = 0; x < info.output_width; ++x) {
                        const unsigned char* s = row->data() + x * 3;
                        dst[x] = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
                    }
                }
                if (info.output_scanline == info.output_height) {
                    jpeg_finish_decompress(&info);
                    ok = true;
                }
            }
        }
    }
    if (ok) {
        width = int(info.output_width);
        height = int(info.output_height);
        out = std::move(*pixels);
    }
    // This point is reached on success, on failure and after a longjmp alike, so the decompressor
    // and both buffers are released on every path.
    jpeg_destroy_decompress(&info);
    delete pixels;
    delete row;
    return ok;
}

}  // namespace uikit

namespace {
using Decoded = UIImage::Pixels;

// Returns nullopt when neither decoder accepts the bytes.
std::optional<Decoded> decodeBytes(const void* bytes, size_t length) {
    cg::Bitmap bitmap;
    if (!uikit::decodePNG(bytes, length, bitmap.width, bitmap.height, bitmap.pixels) &&
        !uikit::decodeJPEG(bytes, length, bitmap.width, bitmap.height, bitmap.pixels))
        return std::nullopt;
    return std::make_shared<const cg::Bitmap>(std::move(bitmap));
}

// Pictures are read from file at every opening of the panel; decoding them each time would cost
// more than the rest of the opening together. A file is decoded again only when it has changed.
struct FileKey {
    // The modification time and the byte size together decide whether a cached decode is still
    // current.
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    friend bool operator==(const FileKey&, const FileKey&) = default;
};
struct CachedFile {
    FileKey key;
    Decoded decoded;
};

// Decoded bitmaps, keyed by host path string.
platform::PerBoot<std::map<std::string, CachedFile>> decodedFiles;

// The file is checked with the filesystem first: any error there gives nullopt without touching
// the cache. A cache hit returns the shared bitmap without reading the file.
std::optional<Decoded> decodeFile(const std::filesystem::path& host) {
    std::error_code ec;
    FileKey key{std::filesystem::last_write_time(host, ec), 0};
    if (ec) return std::nullopt;
    key.size = std::filesystem::file_size(host, ec);
    if (ec) return std::nullopt;
    auto& cache = *decodedFiles;
    auto hit = cache.find(host.string());
    if (hit != cache.end() && hit->second.key == key) return hit->second.decoded;

    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<char> bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // A read error throws away the bytes read so far and leaves the cache as it was.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    auto decoded = decodeBytes(bytes.data(), bytes.size());
    // A file that no longer decodes has its stale entry removed, so an older bitmap is never
    // returned for it.
    if (decoded) cache[host.string()] = CachedFile{key, *decoded};
    else cache.erase(host.string());
    return decoded;
}

// nullopt becomes a null image reference.
rt::Ref<UIImage> imageOf(const std::optional<Decoded>& d, CGFloat scale, std::string source) {
    if (!d) return nullptr;
    return rt::make<UIImage>(*d, scale, std::move(source));
}
}  // namespace

// An empty path, or a path that is not a regular file, gives null before any decoding.
rt::Ref<UIImage> UIImage::imageWithContentsOfFile(std::string_view devicePath) {
    if (devicePath.empty()) return nullptr;
    std::filesystem::path host = platform::hostPath(devicePath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(host, ec)) return nullptr;
    // A file named "...@2x.png" holds pixels for a two-to-one screen.
    CGFloat scale = devicePath.find("@2x") != std::string_view::npos ? 2 : 1;
    return imageOf(decodeFile(host), scale, std::string(devicePath));
}

rt::Ref<UIImage> UIImage::imageWithBytes(const void* bytes, size_t length) {
    // Images made from bytes always have scale 1 and carry "data" as their source.
    return imageOf(decodeBytes(bytes, length), 1, "data");
}

rt::Ref<UIImage> UIImage::imageWithData(NSData* data) {
    // A null NSData gives a null image.
    if (!data) return nullptr;
    return imageWithBytes(data->bytes(), data->length());
}
