/*
 * Draws the quads of a UiDrawList with a single indexed draw call. On the CPU each quad becomes
 * four vertices, already rotated and placed in pixels, which all repeat its size, colour, shape
 * and fill; the fragment shader then works out how much of each pixel the shape covers. init has
 * to succeed before draw. draw refreshes the font texture and grows the index buffer only when the
 * list calls for it. Quads blend in list order, so a later one covers an earlier one.
 */
#include "platform/render/gl_ui_pass.h"

#include <cmath>
#include <cstddef>

#include "platform/render/ui_draw_list.h"

namespace eng {

namespace {

// Maps pixels to clip space with y pointing up: on a screen 800 wide, x = 200 becomes 200 / 800 *
// 2 - 1 = -0.5. v_shape is flat because it carries integer codes; v_params is interpolated, but
// its four corners hold equal values.
const char* kVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec2 a_size;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in vec4 a_params;
layout(location = 6) in vec2 a_uv;
uniform vec2 u_screen;
out vec2 v_local;
out vec2 v_size;
out vec4 v_color;
flat out vec4 v_shape;
out vec4 v_params;
out vec2 v_uv;
void main() {
    v_local = a_local;
    v_size = a_size;
    v_color = a_color;
    v_shape = a_shape;
    v_params = a_params;
    v_uv = a_uv;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are signed distance functions in pixels, so that every edge gets the
// same one-pixel antialiasing whatever the quad's size. The fill cut works in
// the quad's 0..1 square, as image fills do.
const char* kFragment = R"(
in vec2 v_local;
in vec2 v_size;
in vec4 v_color;
flat in vec4 v_shape;
in vec4 v_params;
in vec2 v_uv;
uniform sampler2D u_font;
layout(location = 0) out vec4 o_color;

const float PI = 3.14159265;

float sdRoundBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sdCapsule(vec2 p, vec2 a, vec2 b, float r) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - r;
}
// A hand with the index finger up, in a square from -1 to 1.
float sdHand(vec2 p) {
    float d = sdCapsule(p, vec2(-0.14, -0.1), vec2(-0.14, 0.74), 0.17);    // index finger
    d = min(d, sdRoundBox(p - vec2(0.08, -0.44), vec2(0.42, 0.36), 0.2));  // palm
    d = min(d, length(p - vec2(0.12, -0.04)) - 0.15);                      // folded fingers
    d = min(d, length(p - vec2(0.36, -0.1)) - 0.14);
    d = min(d, sdCapsule(p, vec2(-0.3, -0.48), vec2(-0.64, -0.14), 0.14)); // thumb
    return d;
}
// Angle from `from` to `p` in the sweep's direction, in [0, 2 pi).
float sweep(vec2 from, vec2 p, bool clockwise) {
    float a = atan(from.x * p.y - from.y * p.x, dot(from, p));
    if (clockwise) a = -a;
    if (a < 0.0) a += 2.0 * PI;
    return a;
}
vec2 edgeDir(int i) {  // 0 bottom, 1 right, 2 top, 3 left
    if (i == 1) return vec2(1.0, 0.0);
    if (i == 2) return vec2(0.0, 1.0);
    if (i == 3) return vec2(-1.0, 0.0);
    return vec2(0.0, -1.0);
}
vec2 cornerPoint(int i) {  // 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right
    if (i == 1) return vec2(0.0, 1.0);
    if (i == 2) return vec2(1.0, 1.0);
    if (i == 3) return vec2(1.0, 0.0);
    return vec2(0.0, 0.0);
}
vec2 rotate(vec2 v, float a) { return vec2(v.x * cos(a) - v.y * sin(a), v.x * sin(a) + v.y * cos(a)); }

bool kept(int mode, int origin, bool clockwise, float amount, vec2 uv) {
    if (mode == 0 || amount >= 1.0) return true;
    if (amount <= 0.0) return false;
    if (mode == 1) return origin == 0 ? uv.x <= amount : uv.x >= 1.0 - amount;
    if (mode == 2) return origin == 0 ? uv.y <= amount : uv.y >= 1.0 - amount;
    if (mode == 5) return sweep(edgeDir(origin), uv - 0.5, clockwise) <= amount * 2.0 * PI;
    if (mode == 4) {
        // Pivot on the middle of the origin edge; sweep the half disc from one
        // end of that edge to the other.
        vec2 inward = -edgeDir(origin);
        vec2 pivot = vec2(0.5) - inward * 0.5;
        vec2 start = clockwise ? vec2(-inward.y, inward.x) : vec2(inward.y, -inward.x);
        return sweep(start, uv - pivot, clockwise) <= amount * PI;
    }
    // Radial90: pivot on the origin corner; sweep from one edge to the other.
    vec2 corner = cornerPoint(origin);
    vec2 diag = normalize(vec2(0.5) - corner);
    vec2 start = rotate(diag, clockwise ? PI * 0.25 : -PI * 0.25);
    return sweep(start, uv - corner, clockwise) <= amount * 0.5 * PI;
}

void main() {
    int shape = int(v_shape.x + 0.5);
    vec2 halfSize = v_size * 0.5;
    float unit = max(min(halfSize.x, halfSize.y), 1e-3);
    vec2 q = v_local / max(halfSize, vec2(1e-3));  // -1..1 across the quad
    float coverage = 1.0;
    if (shape == 1) {
        float r = min(v_params.y, min(halfSize.x, halfSize.y));
        coverage = clamp(0.5 - sdRoundBox(v_local, halfSize, r), 0.0, 1.0);
    } else if (shape == 2) {
        coverage = clamp(0.5 - (length(q) - 1.0) * unit, 0.0, 1.0);
    } else if (shape == 3) {
        float len = length(q);
        float d = max(len - 1.0, (1.0 - clamp(v_params.z, 0.0, 1.0)) - len) * unit;
        coverage = clamp(0.5 - d, 0.0, 1.0);
    } else if (shape == 4) {
        coverage = clamp(0.5 - sdHand(q) * unit, 0.0, 1.0);
    } else if (shape == 5) {
        coverage = texture(u_font, v_uv).r;
    }
    vec2 uv01 = v_local / max(v_size, vec2(1e-3)) + 0.5;
    if (!kept(int(v_shape.y + 0.5), int(v_shape.z + 0.5), v_shape.w > 0.5, v_params.x, uv01)) discard;
    float a = v_color.a * coverage;
    if (a <= 0.0) discard;
    o_color = vec4(v_color.rgb, a);
}
)";

}  // namespace

// Deletes the index buffer and the texture only; the vertex array and vertex buffer belong to
// stream_, which deletes them in its own destructor.
GlUiPass::~GlUiPass() {
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

// A failed shader build returns before any buffer or texture is made, with the reason left to the
// build call to put in error.
bool GlUiPass::init(std::string& error) {
    if (!program_.build("ui", kVertex, kFragment, error)) return false;
    uScreen_ = program_.uniform("u_screen");
    uFont_ = program_.uniform("u_font");
    stream_.create();
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Locations and component counts mirror the layout qualifiers in kVertex, so a change to one
    // needs the same change in the other.
    stream_.attribute(0, 2, stride, offsetof(Vertex, pos));
    stream_.attribute(1, 2, stride, offsetof(Vertex, local));
    stream_.attribute(2, 2, stride, offsetof(Vertex, size));
    stream_.attribute(3, 4, stride, offsetof(Vertex, color));
    stream_.attribute(4, 4, stride, offsetof(Vertex, shape));
    stream_.attribute(5, 4, stride, offsetof(Vertex, params));
    stream_.attribute(6, 2, stride, offsetof(Vertex, uv));
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);  // recorded in the vertex array
    // Unbinds the array so that a later element buffer binding elsewhere cannot replace the one
    // just recorded in it.
    glBindVertexArray(0);

    // An empty one-texel atlas until the toolkit hands over a font, so that the
    // sampler always has something bound.
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    const uint8_t zero = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
    // Only level 0 exists, and the default minifying filter expects mipmaps, which would leave the
    // texture incomplete. These settings stay with the texture object, so syncFont need not repeat
    // them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Uploads the atlas when its pointer, version or size differs from the last upload. Glyphs written
// into the same memory therefore show up only once the version changes. An atlas without pixels or
// with an empty size leaves the previous texture in place.
void GlUiPass::syncFont(const UiDrawList& list) {
    const UiFontAtlas& f = list.font;
    if (!f.pixels || f.width <= 0 || f.height <= 0) return;
    if (f.pixels == fontPixels_ && f.version == fontVersion_ && f.width == fontW_ && f.height == fontH_) return;
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // Rows are tightly packed single bytes. With GL's default alignment of 4, an atlas 510 wide
    // would be read as 512 bytes per row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 of the atlas goes to t = 0, so a glyph's v is its row over the height.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, f.width, f.height, 0, GL_RED, GL_UNSIGNED_BYTE, f.pixels);
    fontPixels_ = f.pixels;
    fontVersion_ = f.version;
    fontW_ = f.width;
    fontH_ = f.height;
}

// The index pattern depends only on a quad's position in the list, so the buffer is rebuilt only
// when it has to grow.
void GlUiPass::ensureIndices(size_t quads) {
    if (quads <= indexQuads_) return;
    // Grows ahead of need: 10 quads at first give room for 256, and a later 257 give max(257, 768)
    // = 768.
    const size_t n = std::max(quads, indexQuads_ * 2 + 256);
    indices_.resize(n * 6);
    for (size_t q = 0; q < n; ++q) {
        const auto v = static_cast<uint32_t>(q * 4);
        uint32_t* i = &indices_[q * 6];
        // Two triangles share the diagonal from bottom-left to top-right; quad 3 gets 12, 13, 14
        // and 12, 14, 15.
        i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v, i[4] = v + 2, i[5] = v + 3;
    }
    // The element buffer binding is part of the vertex array, so binding the array brings
    // indexBuffer_ back as the target of the upload.
    glBindVertexArray(stream_.vao());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STATIC_DRAW);
    indexQuads_ = n;
}

// Returns the number of draw calls made, 0 for an empty list. The depth, culling and blend state
// set here is not restored, so whatever draws next has to set its own; glClear also leaves depth
// untouched while depth writes are off.
int GlUiPass::draw(const UiDrawList& list, int screenWidth, int screenHeight) {
    if (list.quads.empty()) return 0;
    syncFont(list);
    vertices_.resize(list.quads.size() * 4);
    for (size_t qi = 0; qi < list.quads.size(); ++qi) {
        const UiQuad& q = list.quads[qi];
        const float hx = q.size.x * 0.5f, hy = q.size.y * 0.5f;
        const float c = std::cos(q.rotation), s = std::sin(q.rotation);
        // Corners bottom-left, bottom-right, top-right, top-left.
        const float lx[4] = {-hx, hx, hx, -hx}, ly[4] = {-hy, -hy, hy, hy};
        // uv holds the bottom-left corner in x and y and the top-right in z and w. Since atlas row
        // 0 sits at t = 0, y is the row at a glyph's lower edge.
        const float us[4] = {q.uv.x, q.uv.z, q.uv.z, q.uv.x}, vs[4] = {q.uv.y, q.uv.y, q.uv.w, q.uv.w};
        for (int k = 0; k < 4; ++k) {
            Vertex& v = vertices_[qi * 4 + static_cast<size_t>(k)];
            // Rotates counter-clockwise, in radians, about the centre. A 100 x 40 quad turned by
            // pi / 2 has its bottom-left corner (-50, -20) land at (20, -50) from the centre.
            v.pos[0] = q.center.x + lx[k] * c - ly[k] * s;
            v.pos[1] = q.center.y + lx[k] * s + ly[k] * c;
            // local stays unrotated, so the shader measures distances along the quad's own axes
            // whatever its rotation.
            v.local[0] = lx[k];
            v.local[1] = ly[k];
            v.size[0] = q.size.x;
            v.size[1] = q.size.y;
            v.color[0] = q.color.r, v.color[1] = q.color.g, v.color[2] = q.color.b, v.color[3] = q.color.a;
            // The codes travel as floats and the shader rounds them back with int(x + 0.5). The
            // numbers behind shape and fill must match its comparisons: shape 5 samples the font,
            // 1 to 4 use distance functions, and others fill the whole quad.
            v.shape[0] = static_cast<float>(q.shape);
            v.shape[1] = static_cast<float>(q.fill);
            v.shape[2] = static_cast<float>(q.fillOrigin);
            v.shape[3] = q.fillClockwise ? 1.0f : 0.0f;
            // With fill mode 1 and origin 0, an amount of 0.25 keeps the left 50 pixels of a
            // 200-pixel quad. The corner radius is in pixels and capped at half the shorter side,
            // so 30 on a 100 x 40 quad acts as 20. Thickness is a fraction of the ring's radius:
            // 0.2 keeps the band from 0.8 to 1.
            v.params[0] = q.fillAmount, v.params[1] = q.cornerRadius, v.params[2] = q.thickness, v.params[3] = 0;
            v.uv[0] = us[k];
            v.uv[1] = vs[k];
        }
    }
    stream_.upload(vertices_.data(), vertices_.size() * sizeof(Vertex));
    ensureIndices(list.quads.size());

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of one so that drawing over an opaque surface keeps it opaque:
    // 0.5 over 1 gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_.id());
    glUniform2f(uScreen_, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glUniform1i(uFont_, 0);
    stream_.bind();
    // Reads only the first six indices per quad of a buffer that may hold more; the null pointer
    // is byte offset 0 in it.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(list.quads.size() * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    return 1;
}

}  // namespace eng
