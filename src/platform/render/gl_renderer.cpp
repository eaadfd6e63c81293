/*
 * Draws a world's frame with GL: lit meshes, blob shadows, ribbon lines, debug shapes and then the
 * interface. Components are registered through add() and kept as handles in that order, and
 * componentDestroyed() drops them again. render() clears the screen, stores the main camera's
 * matrices in Impl and runs the passes, which share that camera data, the scratch vectors and the
 * GL state. Their order matters: drawMeshes() fills the depth buffer and collects the see-through
 * parts that drawTransparent() blends later. Mesh data is copied to the GPU on first use and again
 * when its version changes.
 */
#include "platform/render/gl_renderer.h"

#include "platform/render/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/base/debug_draw.h"
#include "platform/base/log.h"
#include "platform/base/screen.h"
#include "platform/base/time.h"
#include "platform/render/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_stream_buffer.h"
#include "platform/render/gl_ui_pass.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_primitives.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/entity.h"

namespace eng {

// [SECTION] shaders
// [SECTION] set-up and registration
// [SECTION] meshes on the GPU
// [SECTION] frame (and reading it back)
// [SECTION] meshes
// [SECTION] blob shadows
// [SECTION] lines
// [SECTION] debug shapes

// ---- [SECTION] shaders ---------------------------------------------------------------

namespace {

// One directional light plus ambient, per fragment. Colours are used as
// given (no gamma step), so a material's colour is what a screenshot shows
// where the light falls at right angles with intensity 1 minus the ambient.
const char* kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
out vec3 v_normal;
void main() {
    v_normal = u_normalMatrix * a_normal;
    gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0));
}
)";

// The normal is normalised again because interpolation between vertices shortens it. A surface
// turned away from the light gets the ambient part only, since the dot product is cut off at 0.
// With ambient 0.3 and light 0.7, a face square to the light keeps its full colour (0.3 + 0.7),
// and one tilted by 60 degrees gets 0.3 + 0.35 = 0.65 of it.
const char* kLitFragment = R"(
in vec3 v_normal;
uniform vec4 u_color;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
layout(location = 0) out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    float diffuse = max(dot(n, u_toLight), 0.0);
    o_color = vec4(u_color.rgb * (u_ambient + u_lightColor * diffuse), u_color.a);
}
)";

// Lines, shadows and debug shapes: positions with a colour each.
const char* kColorVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProj;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Interpolating the vertex colours is what fades a shadow from its dark core to its clear rim.
const char* kColorFragment = R"(
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = v_color; }
)";

// Each segment spans 15 degrees. A shadow takes three triangles per segment, 216 vertices in all;
// a wire sphere takes three circles of 24 lines, 144 vertices.
constexpr int kCircleSegments = 24;
constexpr float kShadowAlpha = 0.45f;       // at the centre, for a body resting on the ground
constexpr float kShadowFadeHeight = 8.0f;   // gone for a body this high above the ground
constexpr float kShadowLift = 0.005f;       // above y = 0, with polygon offset against the floor

// Uploaded as raw memory, so the attribute set-up in build() must match it: three floats of
// position, then four of colour.
struct ColorVertex {
    Vec3 position;
    Color color;
};

// The unit circle's points, shared by shadows and wire spheres.
struct UnitCircle {
    // One point more than there are segments: the last repeats the first, so that loops can read i
    // + 1 without wrapping round.
    float c[kCircleSegments + 1], s[kCircleSegments + 1];
    UnitCircle() {
        for (int i = 0; i <= kCircleSegments; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kCircleSegments;
            c[i] = std::cos(a);
            s[i] = std::sin(a);
        }
    }
};
const UnitCircle& circle() {
    static const UnitCircle u;
    return u;
}

// Removes every handle to the target. Handles are compared by what they refer to, so the target
// itself is not read through them.
template <class T>
void eraseTarget(std::vector<Ref<T>>& list, T* target) {
    const Ref<T> ref(target);
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<T>& r) { return r.sameTarget(ref); }),
               list.end());
}

}  // namespace

// ---- [SECTION] set-up and registration ---------------------------------------------------

struct GlRenderer::Impl {
    UiDrawListReader uiReader;  // this renderer draws the interface's list
    // The GPU copy of one mesh. The weak pointer does not keep the mesh alive; it only lets gpu()
    // see that the mesh is gone and free the copy. `uploaded` is needed beside `version` because a
    // fresh entry's version of 0 could equal the mesh's own, and the empty buffers would then pass
    // for current.
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        uint32_t version = 0;
        bool uploaded = false;
        GLuint vao = 0, vbo = 0, ibo = 0;
    };
    // A see-through part put off by drawMeshes(), with its colour already worked out. The raw
    // pointer is good only because drawTransparent() uses it within the same frame, before any
    // component can be destroyed.
    struct Transparent {
        MeshRenderer* renderer;  // valid for this render() only
        size_t part;
        Color color;
        float distance2;
    };
    // GL ignores a value set at location -1, so a uniform that was not found does no harm.
    struct LitUniforms {
        GLint model = -1, viewProj = -1, normalMatrix = -1, color = -1, toLight = -1, lightColor = -1, ambient = -1;
    };

    explicit Impl(World& w) : world(w) {}
    // Deletes the buffers of every cached mesh, so the GL context must still be current when the
    // renderer goes.
    ~Impl() {
        for (auto& [id, g] : meshes) release(g);
    }

    World& world;  // the world that owns the renderer, so it outlives it
    bool ok = false;
    bool reportedGlError = false;
    GlProgram lit, color;
    LitUniforms litU;
    GLint colorViewProj = -1;
    GlStreamBuffer triangles, lines;
    GlUiPass ui;

    // Order counts here: the first active light in its list is the one used, and opaque meshes are
    // drawn in list order.
    std::vector<Ref<MeshRenderer>> meshRenderers;
    std::vector<Ref<LineRenderer>> lineRenderers;
    std::vector<Ref<Light>> lights;
    // Keyed by mesh id, so renderers that share a mesh also share one GPU copy.
    std::unordered_map<uint64_t, GpuMesh> meshes;

    // Per-frame scratch, kept between frames so that a steady frame allocates nothing.
    std::vector<Transparent> transparent;
    // triVerts serves shadows first and lines after them; each pass clears it before filling it.
    std::vector<ColorVertex> triVerts, lineVerts;
    std::vector<Vec3> sides;

    // Set by render() before the passes run; they read these rather than ask the camera again.
    Mat4 viewProj{1.0f};
    Vec3 cameraPos{0}, cameraForward{0, 0, 1};
    bool cameraOrthographic = false;
    FrameStats stats;

    bool build();
    static void release(GpuMesh& g);
    GpuMesh& gpu(const std::shared_ptr<const Mesh>& mesh);
    void useLit();
    bool setModel(const Mat4& model);
    void drawPart(const Mesh& mesh, size_t part);
    void drawRange(MeshPart range);
    void drawMeshes();
    void drawTransparent();
    void drawShadows();
    void drawLines();
    void drawDebug();
    void drawColorTriangles();
};

// Stops at the first program that fails, so the error logged belongs to that one. After a failure
// render() still clears the screen but draws neither the scene nor the interface.
bool GlRenderer::Impl::build() {
    std::string error;
    if (!lit.build("lit", kLitVertex, kLitFragment, error) || !color.build("color", kColorVertex, kColorFragment, error) ||
        !ui.init(error)) {
        Debug::LogError("renderer: " + error);
        return false;
    }
    litU.model = lit.uniform("u_model");
    litU.viewProj = lit.uniform("u_viewProj");
    litU.normalMatrix = lit.uniform("u_normalMatrix");
    litU.color = lit.uniform("u_color");
    litU.toLight = lit.uniform("u_toLight");
    litU.lightColor = lit.uniform("u_lightColor");
    litU.ambient = lit.uniform("u_ambient");
    colorViewProj = color.uniform("u_viewProj");
    for (GlStreamBuffer* b : {&triangles, &lines}) {
        b->create();
        // Locations 0 and 1 are the ones fixed by the layout qualifiers in kColorVertex.
        b->attribute(0, 3, sizeof(ColorVertex), offsetof(ColorVertex, position));
        b->attribute(1, 4, sizeof(ColorVertex), offsetof(ColorVertex, color));
    }
    // Unbinding keeps later buffer set-up from changing the last stream buffer's vertex array.
    glBindVertexArray(0);
    return true;
}

GlRenderer::GlRenderer(World& world) : impl_(std::make_unique<Impl>(world)) { impl_->ok = impl_->build(); }

GlRenderer::~GlRenderer() = default;

bool GlRenderer::ok() const { return impl_->ok; }
const GlRenderer::FrameStats& GlRenderer::stats() const { return impl_->stats; }
void GlRenderer::finish() { glFinish(); }

void GlRenderer::add(MeshRenderer& r) { impl_->meshRenderers.push_back(Ref<MeshRenderer>(&r)); }
void GlRenderer::add(LineRenderer& r) { impl_->lineRenderers.push_back(Ref<LineRenderer>(&r)); }
void GlRenderer::add(Light& l) { impl_->lights.push_back(Ref<Light>(&l)); }

// Tells the kinds apart by dynamic_cast, so it must be called while the component is still whole,
// before its destructor runs. Other component types are ignored.
void GlRenderer::componentDestroyed(Component& c) {
    if (auto* m = dynamic_cast<MeshRenderer*>(&c))
        eraseTarget(impl_->meshRenderers, m);
    else if (auto* l = dynamic_cast<LineRenderer*>(&c))
        eraseTarget(impl_->lineRenderers, l);
    else if (auto* li = dynamic_cast<Light*>(&c))
        eraseTarget(impl_->lights, li);
}

// ---- [SECTION] meshes on the GPU -------------------------------------------------------

void GlRenderer::Impl::release(GpuMesh& g) {
    // Resetting the entry at the end makes a second release harmless, as all names are then 0.
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    g = GpuMesh{};
}

// Returns the mesh's GPU copy, making or refreshing it when needed. Changed vertices or indices
// are noticed only through the mesh's version: an edit that leaves the version alone keeps the old
// picture. The vertex array is not bound for the caller when nothing had to be uploaded, so
// callers bind it themselves.
GlRenderer::Impl::GpuMesh& GlRenderer::Impl::gpu(const std::shared_ptr<const Mesh>& mesh) {
    auto it = meshes.find(mesh->id());
    if (it == meshes.end()) {
        // A new mesh is the moment to let go of copies whose meshes are gone.
        for (auto e = meshes.begin(); e != meshes.end();) {
            if (e->second.source.expired()) {
                release(e->second);
                e = meshes.erase(e);
            } else {
                ++e;
            }
        }
        it = meshes.emplace(mesh->id(), GpuMesh{}).first;
        GpuMesh& g = it->second;
        g.source = mesh;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        // The vertex array records the index buffer and the attribute layout, so it has to be
        // bound before them; from then on binding it alone is enough to draw.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    }
    GpuMesh& g = it->second;
    if (!g.uploaded || g.version != mesh->version()) {
        // The index buffer binding belongs to the vertex array, so this line also selects the
        // buffer that the second glBufferData fills. Without it the indices would go into
        // whichever mesh was bound last.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                     mesh->vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                     mesh->indices.data(), GL_STATIC_DRAW);
        g.version = mesh->version();
        g.uploaded = true;
    }
    return g;
}

// ---- [SECTION] frame ---------------------------------------------------------------------

void GlRenderer::render() {
    Impl& m = *impl_;
    m.stats = FrameStats{};
    const int w = Screen::width, h = Screen::height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // glClear obeys the scissor box and the write masks, so whatever an earlier pass left set must
    // be undone before it, or parts of the old frame would stay.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    Camera* cam = Camera::main();
    const Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (m.ok && cam) {
        m.viewProj = cam->projectionMatrix() * cam->viewMatrix();
        m.cameraPos = cam->entity().position();
        m.cameraForward = cam->entity().forward();
        m.cameraOrthographic = cam->orthographic;
        // Opaque meshes come first so that the later passes can be tested against their depth.
        // Shadows go before the see-through parts, which then tint the shadows behind them.
        m.drawMeshes();
        m.drawShadows();
        m.drawTransparent();
        m.drawLines();
        if (m.world.debugDraw) m.drawDebug();
    }
    // Recorded shapes expire at the end of the world's frame (World::runFrame),
    // whether or not anything draws them.

    if (m.ok) {
        // Drawn last, and outside the camera block, so that the interface lies over the scene and
        // needs no camera.
        const UiDrawList& list = UiDrawList::current();
        m.stats.drawCalls += m.ui.draw(list, w, h);
        m.stats.uiQuads = static_cast<int>(list.quads.size());
    }
    glBindVertexArray(0);
    if (!m.reportedGlError) {
        if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
            m.reportedGlError = true;  // once: a broken frame repeats every frame
            Debug::LogError("renderer: GL error " + std::to_string(e) + " in a frame");
        }
    }
}

// Reads the default framebuffer as 4-byte pixels, then turns the picture over in place by swapping
// rows from the outside in. With a height of 5, rows 0 and 4 change places, then 1 and 3, and row
// 2 stays. On false the vector's contents are not to be used.
bool GlRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    width = Screen::width;
    height = Screen::height;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The buffer is sized for rows without padding. A pack alignment of 8 left set elsewhere would
    // pad every row of odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // What the screen shows is opaque, whatever the surface kept in alpha.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // GL reads the bottom row first; images start at the top.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y + 1)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)));
    return true;
}

// ---- [SECTION] meshes ----------------------------------------------------------------------

void GlRenderer::Impl::useLit() {
    glUseProgram(lit.id());
    glUniformMatrix4fv(litU.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    Light* light = nullptr;
    for (const Ref<Light>& r : lights)
        if (Light* l = r.get(); l && l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    if (light) {
        // The shader wants the unit direction towards the light, the opposite of the way the light
        // shines.
        const Vec3 to = -glm::normalize(light->direction());
        glUniform3f(litU.toLight, to.x, to.y, to.z);
        glUniform3f(litU.lightColor, light->color.r * light->intensity, light->color.g * light->intensity,
                    light->color.b * light->intensity);
        glUniform3f(litU.ambient, light->ambientColor.r, light->ambientColor.g, light->ambientColor.b);
    } else {
        // No light: plain colours.
        glUniform3f(litU.toLight, 0, 1, 0);
        // With no light colour and an ambient of 1, the shader's sum is exactly the material's
        // colour.
        glUniform3f(litU.lightColor, 0, 0, 0);
        glUniform3f(litU.ambient, 1, 1, 1);
    }
}

// Sets one body's matrices in the lit program, which must already be in use. On false nothing was
// set, so the caller must skip the draw or the body would appear with the previous one's matrix.
bool GlRenderer::Impl::setModel(const Mat4& model) {
    const glm::mat3 m3(model);
    const float det = glm::determinant(m3);
    // A body scaled to nothing (a pop-in's first frame) has no surface to draw.
    if (!(std::fabs(det) > 1e-12f)) return false;
    // The inverse transpose keeps normals at right angles to surfaces under uneven scale. With a
    // scale of (2, 1, 1) a normal's x is halved, not doubled; the shader then restores its length.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(m3));
    glUniformMatrix4fv(litU.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(litU.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    // A mirroring scale turns the winding over; the outside must stay the front.
    glFrontFace(det < 0 ? GL_CCW : GL_CW);
    return true;
}

void GlRenderer::Impl::drawPart(const Mesh& mesh, size_t part) { drawRange(mesh.part(part)); }

void GlRenderer::Impl::drawRange(MeshPart p) {
    if (p.indexCount == 0) return;
    // GL takes the start as a byte offset into the bound index buffer: a first index of 36 becomes
    // 144.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(p.firstIndex) * sizeof(uint32_t)));
    ++stats.drawCalls;
}

namespace {
// Parts beyond the last material reuse it: with three parts and two materials the slots are 0, 1
// and 1. An empty list gives slot 0, and the early return keeps size() - 1 from wrapping round.
int slotForPart(const MeshRenderer& r, size_t part) {
    if (r.materials.empty()) return 0;
    return static_cast<int>(std::min(part, r.materials.size() - 1));
}
}  // namespace

// Draws the opaque parts and puts the see-through ones aside. This pass sets the depth function
// and the cull face for the whole frame; later passes only switch the tests on and off.
void GlRenderer::Impl::drawMeshes() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    useLit();
    // Must be emptied even when nothing is see-through, as last frame's entries hold raw pointers.
    transparent.clear();
    for (const Ref<MeshRenderer>& ref : meshRenderers) {
        MeshRenderer* r = ref.get();
        if (!r || !r->isActiveAndEnabled()) continue;
        const std::shared_ptr<const Mesh>& mesh = r->sharedMeshPtr();
        if (mesh->indices.empty()) continue;
        bool bound = false, drawn = false;
        const size_t parts = mesh->partCount();
        // The step is in the body: a see-through part moves on by one, a drawn run by as many
        // parts as it joined.
        for (size_t p = 0; p < parts;) {
            const Color c = r->effectiveBaseColor(slotForPart(*r, p));
            if (c.a < 1) {
                // See-through parts wait for the blended pass; invisible ones are skipped.
                if (c.a > 0) {
                    const Vec3 d = r->entity().position() - cameraPos;
                    // The squared distance sorts the same as the distance and saves a root. It is
                    // taken from the entity's position, so all parts of one body share the same
                    // depth.
                    transparent.push_back({r, p, c, glm::dot(d, d)});
                }
                ++p;
                continue;
            }
            // Matrix and vertex array are set at the first opaque part, so a body that is wholly
            // see-through costs nothing here. A failed setModel() ends the body, since its other
            // parts have the same matrix.
            if (!bound) {
                if (!setModel(r->entity().localToWorldMatrix())) break;
                glBindVertexArray(gpu(mesh).vao);
                bound = true;
            }
            // Neighbouring parts of the same colour go in one draw: a mesh with
            // one material is one draw call, not one per half.
            MeshPart range = mesh->part(p);
            // Joins parts only while their indices follow on without a gap. Parts of 36 indices
            // starting at 0 and 36 with equal colours become one draw of 72 from index 0; a part
            // starting at 80 would begin a new run.
            size_t q = p + 1;
            for (; q < parts; ++q) {
                const MeshPart next = mesh->part(q);
                if (next.firstIndex != range.firstIndex + range.indexCount ||
                    !(r->effectiveBaseColor(slotForPart(*r, q)) == c))
                    break;
                range.indexCount += next.indexCount;
            }
            glUniform4f(litU.color, c.r, c.g, c.b, c.a);
            drawRange(range);
            drawn = true;
            p = q;
        }
        if (drawn) ++stats.meshesDrawn;
    }
}

void GlRenderer::Impl::drawTransparent() {
    if (transparent.empty()) return;
    // Farthest first, so that nearer see-through surfaces blend over farther ones.
    std::sort(transparent.begin(), transparent.end(),
              [](const Transparent& a, const Transparent& b) { return a.distance2 > b.distance2; });
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where GL_SRC_ALPHA for both would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so opaque bodies hide these parts, but they do not hide one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    useLit();
    const MeshRenderer* last = nullptr;
    for (const Transparent& t : transparent) {
        // Successive parts of one renderer reuse its matrix and vertex array. `last` changes only
        // after setModel() succeeds, so no part is drawn with another body's matrix.
        if (t.renderer != last) {
            if (!setModel(t.renderer->entity().localToWorldMatrix())) continue;
            glBindVertexArray(gpu(t.renderer->sharedMeshPtr()).vao);
            last = t.renderer;
            ++stats.meshesDrawn;
        }
        glUniform4f(litU.color, t.color.r, t.color.g, t.color.b, t.color.a);
        drawPart(t.renderer->sharedMesh(), t.part);
    }
    glDepthMask(GL_TRUE);
}

// Uploads triVerts and draws them as blended triangles that test depth but do
// not write it (shadows, lines).
void GlRenderer::Impl::drawColorTriangles() {
    if (triVerts.empty()) return;
    glUseProgram(color.id());
    glUniformMatrix4fv(colorViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Shadow discs and ribbons are flat and may be seen from either side.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    triangles.upload(triVerts.data(), triVerts.size() * sizeof(ColorVertex));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triVerts.size()));
    ++stats.drawCalls;
    // Put back because the debug spheres drawn later rely on depth writes being on.
    glDepthMask(GL_TRUE);
}

// ---- [SECTION] blob shadows ----------------------------------------------------------------

void GlRenderer::Impl::drawShadows() {
    triVerts.clear();
    const UnitCircle& u = circle();
    for (const Ref<MeshRenderer>& ref : meshRenderers) {
        MeshRenderer* r = ref.get();
        if (!r || !r->castBlobShadow || !r->isActiveAndEnabled()) continue;
        Vec3 mn, mx;
        r->worldBounds(mn, mx);
        if (mx.y < 0) continue;  // under the ground
        // A body whose lowest point is at y = 2 gets a fade of 1 - 2 / 8 = 0.75, and so a core
        // alpha of 0.45 * 0.75 = 0.3375. A body sunk partly into the ground counts as resting on
        // it.
        const float fade = std::clamp(1.0f - std::max(mn.y, 0.0f) / kShadowFadeHeight, 0.0f, 1.0f);
        // Half the longer horizontal side of the bounds: a body 2 by 1 units wide gets a round
        // shadow of radius 1.
        const float radius = 0.5f * std::max(mx.x - mn.x, mx.z - mn.z);
        if (fade <= 0 || radius <= 0) continue;
        // A solid core that fades to nothing at the rim: soft without a texture.
        const Vec3 c((mn.x + mx.x) * 0.5f, kShadowLift, (mn.z + mx.z) * 0.5f);
        const Color core{0, 0, 0, kShadowAlpha * fade}, rim{0, 0, 0, 0};
        const float inner = radius * 0.45f;
        for (int i = 0; i < kCircleSegments; ++i) {
            const Vec3 i0 = c + Vec3(u.c[i] * inner, 0, u.s[i] * inner);
            const Vec3 i1 = c + Vec3(u.c[i + 1] * inner, 0, u.s[i + 1] * inner);
            const Vec3 o0 = c + Vec3(u.c[i] * radius, 0, u.s[i] * radius);
            const Vec3 o1 = c + Vec3(u.c[i + 1] * radius, 0, u.s[i + 1] * radius);
            // One slice of the disc: a triangle of even darkness from the centre to the inner
            // circle, then two that form the fading ring piece outside it.
            triVerts.insert(triVerts.end(), {{c, core}, {i0, core}, {i1, core}, {i0, core}, {o0, rim}, {o1, rim},
                                             {i0, core}, {o1, rim}, {i1, core}});
        }
        ++stats.shadowsDrawn;
    }
    if (triVerts.empty()) return;
    // Pulled towards the camera so that a floor at y = 0 never wins the depth test.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    drawColorTriangles();
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// ---- [SECTION] lines -------------------------------------------------------------------------

void GlRenderer::Impl::drawLines() {
    triVerts.clear();
    for (const Ref<LineRenderer>& ref : lineRenderers) {
        LineRenderer* l = ref.get();
        // Written as a negated comparison so that a NaN width is skipped as well.
        if (!l || !l->isActiveAndEnabled() || l->positionCount() < 2 || !(l->width > 0)) continue;
        const Mat4 toWorld = l->useWorldSpace ? Mat4(1.0f) : l->entity().localToWorldMatrix();
        const size_t n = l->positions.size();
        const float halfWidth = l->width * 0.5f;
        // Each point's sideways offset: across the line and across the view,
        // so that the ribbon shows its full width from wherever it is seen.
        sides.resize(n);
        // Used when the first point has no usable direction; later points take over the offset of
        // the one before.
        Vec3 prevSide(0, halfWidth, 0);
        for (size_t i = 0; i < n; ++i) {
            const Vec3 p = Vec3(toWorld * Vec4(l->positions[i], 1.0f));
            // The direction at a point runs from its previous to its next neighbour. At the ends
            // the point stands in for the missing one, so only a single segment counts there.
            const Vec3 a = Vec3(toWorld * Vec4(l->positions[i > 0 ? i - 1 : i], 1.0f));
            const Vec3 b = Vec3(toWorld * Vec4(l->positions[i + 1 < n ? i + 1 : i], 1.0f));
            // Orthographic view lines are all parallel, so one direction serves every point; in
            // perspective it differs from point to point.
            const Vec3 view = cameraOrthographic ? -cameraForward : cameraPos - p;
            // For a line along +x with its first point at the origin and the camera at (0, 0, -5),
            // the product of (1, 0, 0) and (0, 0, -5) is (0, 5, 0). Scaled to a half width of 0.1
            // it gives (0, 0.1, 0). The length is near zero when neighbours coincide or the line
            // points straight at the camera; dividing by it would then break the ribbon.
            const Vec3 s = glm::cross(b - a, view);
            const float len = glm::length(s);
            sides[i] = len > 1e-6f ? s * (halfWidth / len) : prevSide;
            prevSide = sides[i];
        }
        const Color c = l->color;
        for (size_t i = 0; i + 1 < n; ++i) {
            const Vec3 p0 = Vec3(toWorld * Vec4(l->positions[i], 1.0f));
            const Vec3 p1 = Vec3(toWorld * Vec4(l->positions[i + 1], 1.0f));
            // Both segments meeting at a point use that point's one offset, so their edges join
            // without a gap.
            const Vec3 a0 = p0 - sides[i], b0 = p0 + sides[i], a1 = p1 - sides[i + 1], b1 = p1 + sides[i + 1];
            triVerts.insert(triVerts.end(), {{a0, c}, {b0, c}, {b1, c}, {a0, c}, {b1, c}, {a1, c}});
        }
        ++stats.linesDrawn;
    }
    drawColorTriangles();
}

// ---- [SECTION] debug shapes ---------------------------------------------------------------------

void GlRenderer::Impl::drawDebug() {
    const std::vector<DebugShape>& shapes = DebugDraw::shapes();
    if (shapes.empty()) return;
    stats.debugShapes = static_cast<int>(shapes.size());
    lineVerts.clear();
    const UnitCircle& u = circle();
    bool anySolid = false;
    for (const DebugShape& s : shapes) {
        if (s.kind == DebugShape::Kind::Line) {
            lineVerts.push_back({s.a, s.color});
            lineVerts.push_back({s.b, s.color});
        } else if (s.kind == DebugShape::Kind::WireSphere) {
            // Three great circles, one in each axis plane.
            for (int plane = 0; plane < 3; ++plane) {
                for (int i = 0; i < kCircleSegments; ++i) {
                    // GL_LINES takes vertices in pairs, so each segment adds both its ends, and
                    // inner points of the circle appear twice.
                    for (int k = i; k <= i + 1; ++k) {
                        const float x = u.c[k] * s.radius, y = u.s[k] * s.radius;
                        const Vec3 off = plane == 0 ? Vec3(x, y, 0) : plane == 1 ? Vec3(0, x, y) : Vec3(x, 0, y);
                        lineVerts.push_back({s.a + off, s.color});
                    }
                }
            }
        } else {
            anySolid = true;
        }
    }
    if (anySolid) {
        const std::shared_ptr<const Mesh>& sphere = primitiveMesh(PrimitiveMesh::Sphere);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        useLit();
        // All solid spheres share this vertex array; only the matrix and colour change between
        // them.
        glBindVertexArray(gpu(sphere).vao);
        for (const DebugShape& s : shapes) {
            if (s.kind != DebugShape::Kind::Sphere) continue;
            // The primitive sphere has a diameter of 1.
            const Mat4 model = glm::scale(glm::translate(Mat4(1.0f), s.a), Vec3(s.radius * 2.0f));
            if (!setModel(model)) continue;
            glUniform4f(litU.color, s.color.r, s.color.g, s.color.b, s.color.a);
            // The whole index list goes in one draw, whatever parts the mesh has.
            drawRange({0, static_cast<uint32_t>(sphere->indices.size())});
        }
    }
    if (lineVerts.empty()) return;
    glUseProgram(color.id());
    glUniformMatrix4fv(colorViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    // Debug lines are depth tested too, so nearer surfaces hide them.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    lines.upload(lineVerts.data(), lineVerts.size() * sizeof(ColorVertex));
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lineVerts.size()));
    ++stats.drawCalls;
}

}  // namespace eng
