// Text for the drawing context: one face in two weights, lines shortened with an ellipsis, and
// word wrapping.

#include "coregraphics/CGContext.h"

#include <cairo.h>

#include <dlfcn.h>

namespace cg {

namespace {

// The two faces, made once. At exit they are dropped and cairo is told to free its font caches,
// so a leak checker sees only what the program itself still holds.
class Faces {
public:
    Faces()
        : regular_(cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL)),
          bold_(cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD)) {}
    ~Faces() {
        cairo_font_face_destroy(regular_);
        cairo_font_face_destroy(bold_);
        cairo_debug_reset_static_data();
        // Fontconfig keeps its parsed configuration until told to finish; cairo loads it, so it
        // is found in the process rather than linked here.
        if (auto* fini = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "FcFini"))) fini();
    }
    cairo_font_face_t* face(bool bold) const { return bold ? bold_ : regular_; }

private:
    cairo_font_face_t* regular_;
    cairo_font_face_t* bold_;
};

cairo_font_face_t* fontFace(bool bold) {
    static Faces faces;
    return faces.face(bold);
}

}  // namespace

void Context::useFont(Font font) {
    cairo_set_font_face(cr_, fontFace(font.bold));
    cairo_set_font_size(cr_, font.size);
}

CGFloat Context::textWidth(const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    return e.x_advance;
}

void Context::drawText(std::string_view text, CGRect rect, Font font, const RGBA& color, TextAlignment alignment,
                       bool shadow) {
    if (text.empty() || font.size <= 0) return;
    useFont(font);
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    std::string shown(text);
    double advance = textWidth(shown);
    if (advance > w && w > 0) {
        while (!shown.empty()) {
            // Drop whole UTF-8 characters.
            do shown.pop_back();
            while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80);
            std::string candidate = shown + "\u2026";
            advance = textWidth(candidate);
            if (advance <= w) {
                shown = candidate;
                break;
            }
        }
    }
    cairo_font_extents_t fe;
    cairo_font_extents(cr_, &fe);
    double tx = x;
    if (alignment == TextAlignment::Center) tx = x + (w - advance) / 2;
    else if (alignment == TextAlignment::Right) tx = x + w - advance;
    double ty = y + (h - (fe.ascent + fe.descent)) / 2 + fe.ascent;
    if (shadow) {
        cairo_set_source_rgba(cr_, 0, 0, 0, 0.6 * color.a);
        cairo_move_to(cr_, tx, ty + 1);
        cairo_show_text(cr_, shown.c_str());
    }
    setColor(color);
    cairo_move_to(cr_, tx, ty);
    cairo_show_text(cr_, shown.c_str());
}

std::vector<std::string> Context::wrapLines(std::string_view text, CGFloat width, Font font) {
    useFont(font);
    std::vector<std::string> lines;
    std::string line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && textWidth(candidate) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\n') flushWord();
        else word += c;
    }
    flushWord();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

CGFloat Context::wrappedTextHeight(std::string_view text, CGFloat width, Font font) {
    return wrapLines(text, width, font).size() * font.size * 1.25;
}

CGFloat Context::drawWrappedText(std::string_view text, CGRect rect, Font font, const RGBA& color) {
    const std::vector<std::string> lines = wrapLines(text, rect.size.width, font);
    const double lineHeight = font.size * 1.25;
    for (size_t i = 0; i < lines.size(); ++i)
        drawText(lines[i], {{rect.origin.x, rect.origin.y + i * lineHeight}, {rect.size.width, lineHeight}}, font,
                 color, TextAlignment::Center);
    return lines.size() * lineHeight;
}

}  // namespace cg
