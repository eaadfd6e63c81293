#pragma once
// The interface pass: draws a UiDrawList over the frame, in list order, with
// one procedural shader (rectangles, rounded rectangles, discs, rings, the
// tutorial hand and font glyphs, each cut by its fill mode). Platform-internal.
#include "platform/render/gl_api.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_stream_buffer.h"

namespace eng {

struct UiDrawList;

class GlUiPass {
public:
    GlUiPass() = default;
    ~GlUiPass();
    GlUiPass(const GlUiPass&) = delete;
    GlUiPass& operator=(const GlUiPass&) = delete;

    bool init(std::string& error);
    // Draws the list over whatever is in the frame buffer; returns the draw calls made.
    int draw(const UiDrawList& list, int screenWidth, int screenHeight);

private:
    struct Vertex {
        float pos[2];     // screen pixels
        float local[2];   // pixels from the quad's centre, unrotated
        float size[2];
        float color[4];
        float shape[4];   // shape, fill mode, fill origin, clockwise
        float params[4];  // fill amount, corner radius, ring thickness, unused
        float uv[2];
    };

    void syncFont(const UiDrawList& list);
    void ensureIndices(size_t quads);

    GlProgram program_;
    GLint uScreen_ = -1, uFont_ = -1;
    GlStreamBuffer stream_;
    GLuint indexBuffer_ = 0;
    size_t indexQuads_ = 0;
    GLuint fontTexture_ = 0;
    const uint8_t* fontPixels_ = nullptr;
    int fontW_ = 0, fontH_ = 0;
    uint32_t fontVersion_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace eng
