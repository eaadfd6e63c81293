// Rendering data without a GL context: the primitive meshes, materials and
// property blocks as game code and designers use them, and render components
// in a world that has no renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/temp_dir.h"
#include "platform/engine/engine_types.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_primitives.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world_internal.h"

namespace {

using eng::Color;
using eng::Mesh;
using eng::MeshRenderer;
using eng::PrimitiveMesh;
using eng::Vec3;

// Checks the geometry of the primitive meshes triangle by triangle, then the colours and bounds of
// mesh renderers built from JSON. The second half works on a temporary asset folder: build()
// parses a component's fields, makes and wakes an entity in the fixture's world and returns its
// renderer. Most colour checks go through effectiveBaseColor(), where a slot's own block comes
// before the renderer-wide block and that before the material. The asset store is global, so its
// root and cache are switched for each test and put back afterwards.
struct PrimitiveCase {
    PrimitiveMesh kind;
    Vec3 boundsMax;  // centred on the origin
    // Two for shapes split into an upper and a lower half, one for the flat plane.
    size_t parts;
};
// Each case is named after its primitive, as data files name it.
std::string primitiveName(PrimitiveMesh kind) {
    // Searches the engine's own name table, so test names and messages use the names that scene
    // data is written in. A value missing from the table gives "Unnamed".
    for (const auto& entry : eng::kPrimitiveMeshes)
        if (entry.value == kind) return entry.name;
    return "Unnamed";
}
// Makes a failing case print as its primitive's name and not as bytes.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << primitiveName(c.kind); }

class RendererPrimitives : public ::testing::TestWithParam<PrimitiveCase> {};

// The renderer culls back faces and draws part i with slot i, so a triangle
// wound inwards is a hole and a triangle in the wrong part takes the wrong colour.
TEST_P(RendererPrimitives, AreClosedOutwardWoundAndSplitIntoUpperAndLowerHalves) {
    const PrimitiveCase& c = GetParam();
    const Mesh& m = *eng::primitiveMesh(c.kind);
    EXPECT_EQ(eng::primitiveMesh(c.kind).get(), &m) << "made once and shared";
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(m.boundsMax()[a], c.boundsMax[a], 1e-5f);
        EXPECT_NEAR(m.boundsMin()[a], -c.boundsMax[a] * (c.kind == PrimitiveMesh::Plane && a == 1 ? 0 : 1), 1e-5f);
    }
    ASSERT_EQ(m.partCount(), c.parts);
    // The loop below reads three indices at a time and would run past the end on an incomplete
    // triangle.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The end of the parts seen so far. Each part has to start there, and the final value has to
    // be the index count, so each index belongs to exactly one part.
    size_t covered = 0;
    Vec3 areaSum(0);  // a closed surface's outward areas cancel out; a hole leaves its own
    for (size_t p = 0; p < m.partCount(); ++p) {
        const eng::MeshPart part = m.part(p);
        EXPECT_EQ(part.firstIndex, covered) << "parts follow each other";
        EXPECT_GT(part.indexCount, 0u);
        covered += part.indexCount;
        for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; i += 3) {
            const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                       cc = m.vertices[m.indices[i + 2]].position;
            const Vec3 centroid = (a + b + cc) / 3.0f;
            // Points to the side from which the corners run counter-clockwise, and is twice the
            // triangle's area long: (0,0,0), (1,0,0), (0,1,0) gives (0, 0, 1) for an area of 0.5.
            // Left unnormalised, because the sum for finding holes needs the areas as weights.
            const Vec3 n = glm::cross(b - a, cc - a);
            areaSum += n;
            // Every shape is convex or, like the bell, seen whole from its centre, so
            // "out" is away from the centre (up, for the plane).
            const Vec3 out = c.kind == PrimitiveMesh::Plane ? Vec3(0, 1, 0) : centroid;
            // Zero fails as well, which rejects triangles without area and keeps the normalize()
            // below from dividing by zero.
            ASSERT_GT(glm::dot(n, out), 0) << "triangle " << i / 3 << " faces inwards";
            for (uint32_t k = 0; k < 3; ++k) {
                const eng::MeshVertex& v = m.vertices[m.indices[i + k]];
                ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
                // Smooth shading lets a vertex normal lean away from its face, here by up to about
                // 78 degrees, but not turn to the other side.
                ASSERT_GT(glm::dot(v.normal, glm::normalize(n)), 0.2f) << "normal disagrees with its face";
            }
            if (c.parts == 2) {
                // Part 0 is the upper half. A centroid at exactly height 0 counts as lower.
                ASSERT_EQ(centroid.y > 0, p == 0) << "triangle in the wrong half";
            }
        }
    }
    EXPECT_EQ(covered, m.indices.size());
    if (c.kind == PrimitiveMesh::Beam) {
        for (const eng::MeshVertex& v : m.vertices) {
            // Picks the vertices at the near end, z = -0.5. They all have to sit on the z axis, so
            // that end is a point and not a disc.
            if (v.position.z < -0.499f) {
                EXPECT_LT(glm::length(Vec3(v.position.x, v.position.y, 0)), 1e-5f) << "point first along +z";
            }
        }
    }
    // The plane is a single open sheet whose areas all point up, so its sum cannot be zero.
    if (c.kind != PrimitiveMesh::Plane) {
        EXPECT_LT(glm::length(areaSum), 1e-4f) << "the surface has a hole";
    }
}

// The bounds are half sizes: the capsule and cylinder are 2 high and the plane has no height. A
// new primitive needs a row here to be checked. The names become part of the test names, where
// GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Renderer, RendererPrimitives,
                         ::testing::Values(PrimitiveCase{PrimitiveMesh::Box, {0.5f, 0.5f, 0.5f}, 2},
                                           PrimitiveCase{PrimitiveMesh::Sphere, {0.5f, 0.5f, 0.5f}, 2},
                                           PrimitiveCase{PrimitiveMesh::Capsule, {0.5f, 1, 0.5f}, 2},
                                           PrimitiveCase{PrimitiveMesh::Cylinder, {0.5f, 1, 0.5f}, 2},
                                           PrimitiveCase{PrimitiveMesh::Plane, {0.5f, 0, 0.5f}, 1},
                                           PrimitiveCase{PrimitiveMesh::Cone, {0.5f, 0.5f, 0.5f}, 2},
                                           PrimitiveCase{PrimitiveMesh::Bell, {0.5f, 0.5f, 0.5f}, 2},
                                           PrimitiveCase{PrimitiveMesh::Beam, {0.5f, 0.5f, 0.5f}, 2}),
                         [](const auto& info) { return primitiveName(info.param.kind); });

// Compares alpha too. The small tolerance covers values such as 0.2 that have no exact binary
// form.
void expectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

// A world without a renderer, as the game's own tests make.
class RendererData : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test, so registering the types has to bear being repeated.
        eng::registerEngineTypes();
        savedRoot_ = eng::AssetStore::instance().root();
        eng::AssetStore::instance().setRoot(assets.path());
        // The cache goes after the root has changed, so a path loaded by an earlier test cannot
        // bring back that test's asset.
        eng::AssetStore::instance().clear();
        std::filesystem::create_directories(assets.file("design/materials"));
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // test loads it. The folder has to exist first, as a stream does not create it.
        std::ofstream(assets.file("design/materials/slate.json"))
            << R"({"type": "Material", "fields": {"_BaseColor": [0.2, 0.25, 0.3, 1]}})";
    }
    void TearDown() override {
        // Empties the cache while the store still points at the temporary folder, so none of its
        // materials are found under the restored root.
        eng::AssetStore::instance().clear();
        eng::AssetStore::instance().setRoot(savedRoot_);
    }

    // Takes the text of a JSON object and puts it in place unescaped, so it has to be valid JSON.
    // Errors in the data come out as exceptions, which the error test relies on. The world owns
    // the renderer that is returned.
    MeshRenderer& build(const std::string& fields) {
        const auto j = eng::json::parse(R"({"name": "Body", "components": [{"type": "MeshRenderer", "fields": )" +
                                        fields + "}]}");
        eng::Entity& e = eng::buildEntityTree(world, j, "scenes/test.json", nullptr);
        // Building the tree does not wake it; this second step brings the entity to the state it
        // would have in a loaded scene.
        eng::WorldInternal::awakeHierarchy(world, e);
        return *e.getComponent<MeshRenderer>();
    }

    // Declared before the world and therefore destroyed after it, so the folder outlasts the
    // objects loaded from it.
    gstest::TempDir assets;
    eng::World world;

private:
    std::string savedRoot_;
};

TEST_F(RendererData, MaterialsComeFromAssetsOrInPlaceAndOverridesApplyWhenLoaded) {
    // Slot 0 comes from a file and slot 1 is written in place. An override without materialIndex
    // is for the whole renderer, and a colour with three numbers gets alpha 1.
    MeshRenderer& r = build(R"({"mesh": "Capsule", "castBlobShadow": true,
        "materials": ["design/materials/slate.json", {"_BaseColor": "#FF0000"}],
        "propertyOverrides": [{"materialIndex": 1, "_BaseColor": [0, 1, 0]}, {"_BaseColor": [0, 0, 1, 0.5]}]})");
    EXPECT_EQ(r.mesh, PrimitiveMesh::Capsule);
    EXPECT_TRUE(r.castBlobShadow);
    ASSERT_EQ(r.materials.size(), 2u);
    EXPECT_EQ(r.materials[0].path(), "design/materials/slate.json");
    expectColor(r.materials[0]->baseColor, {0.2f, 0.25f, 0.3f, 1});
    expectColor(r.materials[1]->baseColor, {1, 0, 0, 1});
    // Slot 1's own block wins; slot 0 takes the renderer-wide one.
    expectColor(r.effectiveBaseColor(1), {0, 1, 0, 1});
    expectColor(r.effectiveBaseColor(0), {0, 0, 1, 0.5f});

    // Writing keeps the difference between the two kinds of material: the one from a file goes
    // back to its path, the one in place to its fields, with "#FF0000" turned into four numbers.
    const eng::json dumped = r.type()->write(r, eng::DumpContext{});
    EXPECT_EQ(dumped["materials"][0], "design/materials/slate.json");
    EXPECT_EQ(dumped["materials"][1]["_BaseColor"], eng::json::parse("[1.0, 0.0, 0.0, 1.0]"));
    EXPECT_EQ(dumped["mesh"], "Capsule");
}

// The overrides are applied as the data is read, so a copy that the game makes
// of a template (which runs no validation hook) is coloured like the template.
TEST_F(RendererData, RunTimeCopiesOfATemplateKeepTheirOverrides) {
    std::filesystem::create_directories(assets.file("templates"));
    std::ofstream(assets.file("templates/tinted.json"))
        << R"({"name": "Tinted", "components": [{"type": "MeshRenderer", "fields": {)"
           R"("propertyOverrides": [{"_BaseColor": [0, 0, 1, 1]}, {"materialIndex": 2, "_BaseColor": "#00FF00"}]}}]})";
    // A template is loaded from the store's root, so its file has to be written first.
    const eng::Template t = eng::AssetStore::instance().loadTemplate("templates/tinted.json");
    // Covers both ways to instantiate, with and without a placement.
    for (eng::Entity* copy : {&world.instantiate(t), &world.instantiate(t, eng::Vec3(1, 0, 0), eng::identityQuat())}) {
        const MeshRenderer& r = *copy->getComponent<MeshRenderer>();
        expectColor(r.effectiveBaseColor(0), {0, 0, 1, 1});
        // The template lists no materials, so this also shows that an override for a slot beyond
        // the list is kept.
        expectColor(r.effectiveBaseColor(2), {0, 1, 0, 1});
    }
}

TEST_F(RendererData, BadMeshOrMaterialIsAnErrorNamingTheField) {
    try {
        build(R"({"mesh": "Torus"})");
        // FAIL() records the failure and returns; it does not throw, so the handler below sees
        // nothing but errors from build().
        FAIL() << "no error";
    } catch (const eng::DataError& e) {
        const std::string what = e.what();
        // The message has to give the field, the bad value and the valid names, enough to mend the
        // data without reading code.
        EXPECT_NE(what.find("mesh"), std::string::npos) << what;
        EXPECT_NE(what.find("Torus"), std::string::npos) << what;
        EXPECT_NE(what.find("Capsule"), std::string::npos) << "lists the names: " << what;
    }
    // Three kinds of bad entry: a number, which is neither a path nor an object; a field name that
    // does not exist; and a path without a file.
    EXPECT_THROW(build(R"({"materials": [42]})"), eng::DataError);
    EXPECT_THROW(build(R"({"materials": [{"_Colour": [1, 0, 0]}]})"), eng::DataError);
    EXPECT_THROW(build(R"({"materials": ["design/materials/missing.json"]})"), eng::DataError);
}

// The ghost colours slot 0 from an empty block; the capsule starts from the
// renderer's current block and colours every slot.
TEST_F(RendererData, PropertyBlocksPerSlotAndForTheWholeRenderer) {
    MeshRenderer& r = build(R"({"materials": [{"_BaseColor": [1, 1, 1]}, {"_BaseColor": [0.1, 0.1, 0.1]}]})");
    EXPECT_FALSE(r.HasPropertyBlock());

    eng::MaterialPropertyBlock ghost;
    ghost.SetColor("_BaseColor", {1, 0, 1, 1});
    r.SetPropertyBlock(ghost, 0);
    expectColor(r.effectiveBaseColor(0), {1, 0, 1, 1});
    expectColor(r.effectiveBaseColor(1), {0.1f, 0.1f, 0.1f, 1});

    eng::MaterialPropertyBlock capsule;
    // The ghost's block belongs to slot 0, so asking for the renderer-wide block gives an empty
    // one.
    r.GetPropertyBlock(capsule);
    EXPECT_TRUE(capsule.isEmpty());
    capsule.SetColor("_BaseColor", {1, 0.8f, 0, 1});
    r.SetPropertyBlock(capsule);
    expectColor(r.effectiveBaseColor(1), {1, 0.8f, 0, 1});
    // Setting the renderer-wide block later does not displace the slot's own; the order of the
    // calls does not matter.
    expectColor(r.effectiveBaseColor(0), {1, 0, 1, 1});
    // Beyond the slots the whole-renderer block still counts.
    expectColor(r.effectiveBaseColor(5), {1, 0.8f, 0, 1});

    eng::MaterialPropertyBlock back;
    r.GetPropertyBlock(back, 0);
    expectColor(back.GetColor("_BaseColor"), {1, 0, 1, 1});
    // back still holds the magenta read from slot 0. Slot 3 has no block, so the call has to empty
    // it and not leave the old colour.
    r.GetPropertyBlock(back, 3);
    EXPECT_TRUE(back.isEmpty());
    // A colour that was not set reads as transparent black.
    expectColor(back.GetColor("_BaseColor"), {0, 0, 0, 0});

    // An empty block removes the one that was set. HasPropertyBlock() turns false once both the
    // slot's and the renderer-wide block are gone, and the material's white shows again.
    r.SetPropertyBlock(eng::MaterialPropertyBlock{}, 0);
    r.SetPropertyBlock(eng::MaterialPropertyBlock{});
    EXPECT_FALSE(r.HasPropertyBlock());
    expectColor(r.effectiveBaseColor(0), {1, 1, 1, 1});
}

TEST_F(RendererData, RenderComponentsRunInAWorldWithoutARenderer) {
    eng::Entity& e = world.createEntity("Thing");
    e.addComponent<eng::Camera>();
    e.addComponent<eng::Light>();
    MeshRenderer& m = e.addComponent<MeshRenderer>();
    eng::LineRenderer& l = e.addComponent<eng::LineRenderer>();
    // Makes indices 0 to 2 valid. Writing to index 7 is ignored and does not grow the line, and
    // reading it gives zero.
    l.setPositionCount(3);
    l.SetPosition(2, {1, 2, 3});
    l.SetPosition(7, {9, 9, 9});
    EXPECT_EQ(l.GetPosition(2), Vec3(1, 2, 3));
    EXPECT_EQ(l.GetPosition(7), Vec3(0));
    m.setEnabled(false);
    world.debugDraw = true;
    for (int i = 0; i < 3; ++i) world.runFrame(1.0f / 60.0f);
    // The frame after this runs with the entity gone, and by then the main camera has to be null
    // and not a stale pointer.
    world.destroy(e);
    world.runFrame(1.0f / 60.0f);
    EXPECT_EQ(eng::Camera::main(), nullptr);
}

TEST_F(RendererData, WorldBoundsFollowThePlacement) {
    MeshRenderer& r = build(R"({"mesh": "Capsule"})");
    r.entity().setPosition({1, 3, 0});
    // The scale acts along the mesh's own axes, before the turn. Half sizes (0.5, 1, 0.5) become
    // (1, 1, 0.5), and the turn swaps x and y. Around (1, 3, 0) that gives x from 0 to 2 and y
    // from 2 to 4. Scaling after the turn would give half sizes 2 and 0.5 instead.
    r.entity().setLocalScale({2, 1, 1});
    r.entity().setEulerAngles({0, 0, 90});  // lying along x
    Vec3 mn, mx;
    r.worldBounds(mn, mx);
    EXPECT_NEAR(mn.x, 0, 1e-4f);   // the capsule's height of 2 along x
    EXPECT_NEAR(mx.x, 2, 1e-4f);
    EXPECT_NEAR(mn.y, 2, 1e-4f);   // radius 0.5 scaled by 2
    EXPECT_NEAR(mx.y, 4, 1e-4f);
    EXPECT_NEAR(mx.z - mn.z, 1, 1e-4f);
}

}  // namespace
