#pragma once
// What the interface toolkit hands the renderer each frame: screen-space quads
// in drawing order (canvases by sorting order, elements in hierarchy order).
// Shapes are drawn procedurally by the renderer's UI shader, so the game needs
// no image files; text is glyph quads sampling the font atlas.
#include <cstdint>
#include <vector>

#include "platform/base/math.h"

namespace eng {

enum class UiShape : uint8_t {
    Rect,          // plain filled rectangle
    RoundedRect,   // corners rounded by cornerRadius pixels
    Circle,        // disc inscribed in the quad
    Ring,          // circle outline; thickness is a fraction of the radius (0..1)
    HandPointer,   // a pointing hand (index finger up), for tutorials
    Glyph,         // a text glyph: coverage from the font atlas at uv
};

// How an image's fill amount (0..1) cuts the shape, as image fills usually do.
enum class UiFill : uint8_t { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

struct UiQuad {
    Vec2 center{0, 0};  // screen pixels, origin bottom-left
    Vec2 size{0, 0};    // pixels, after every scale
    float rotation = 0; // radians, counter-clockwise
    Color color;        // final colour, alpha included
    UiShape shape = UiShape::Rect;
    UiFill fill = UiFill::None;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom,
    // 1 right, 2 top, 3 left (for Radial90: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right).
    uint8_t fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
    float cornerRadius = 0;  // pixels, RoundedRect
    float thickness = 0.2f;  // Ring
    Vec4 uv{0, 0, 1, 1};     // Glyph: u0, v0, u1, v1 in the atlas (v0 at the glyph's bottom)
};

// One-channel coverage bitmap that Glyph quads sample; version changes when pixels do.
struct UiFontAtlas {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    uint32_t version = 0;
};

struct UiDrawList {
    std::vector<UiQuad> quads;  // cleared and refilled each frame; capacity is kept
    UiFontAtlas font;
    // How many UiDrawListReaders are alive. The toolkit fills current() in the
    // render step only while there is one; otherwise current() stays empty,
    // and a headless run that draws nothing pays nothing for it.
    int readers = 0;

    // The list the toolkit fills and the renderer draws.
    static UiDrawList& current();
};

// Held by whatever reads UiDrawList::current() after the render step (the
// renderer; a test): while one lives, the list is filled every frame.
class UiDrawListReader {
public:
    UiDrawListReader() { ++UiDrawList::current().readers; }
    ~UiDrawListReader() { --UiDrawList::current().readers; }
    UiDrawListReader(const UiDrawListReader&) = delete;
    UiDrawListReader& operator=(const UiDrawListReader&) = delete;
};

}  // namespace eng
