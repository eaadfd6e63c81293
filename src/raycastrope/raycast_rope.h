#pragma once
// A rope in the plane (x, y) from a fixed start to the pointer's world
// position, bending round the corners of obstacles. The rope is a polyline:
// the start, the bends, the free end. Every frame the last segment is tested
// with a circle cast of the rope's thickness; when it turns from free to
// blocked, a bisection between the last free direction and the blocked one
// finds the obstacle's corner, which becomes a new bend; when the newest bend
// can be skipped (the segment past it is free), it is removed, one per frame at
// most. Obstacles are the 2D physics' shapes on the layers of obstacleMask.
//
// The pointer's world position comes from the main camera (depth 0, so the
// camera should be orthographic). The rope shows itself only through debug
// drawing.
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs {

class RaycastRope : public eng::Component {
public:
    // One cast of a segment.
    struct RayCastInfo {
        eng::Vec2 start{0, 0};
        eng::Vec2 dir{0, 0};    // as passed in, not necessarily unit
        bool hit = false;
        eng::Vec2 point{0, 0};  // hit: the rope point held clear of the obstacle; miss: (0, 0)
        float dist = 0;         // hit: distance travelled before contact; miss: 0

        RayCastInfo() = default;
        RayCastInfo(bool hit_, eng::Vec2 start_, eng::Vec2 dir_, eng::Vec2 point_, float dist_)
            : start(start_), dir(dir_), hit(hit_), point(point_), dist(dist_) {}
    };

    // Designer fields.
    bool debug = false;              // kept with the settings; nothing reads it
    float ropeRadius = 0.1f;         // half the rope's thickness; how far rope points stay off obstacles
    int edgeResolveIterations = 4;   // bisection steps of a corner search
    float edgeDstThreshold = 0.5f;   // contact distance difference that counts as blocked
    uint32_t obstacleMask = 0;       // layers whose shapes are obstacles

    // State.
    eng::Vec3 startPosition{0};   // the entity's position at creation
    eng::Vec3 playerPosition{0};  // the pointer in the world; (0, 0, 0) until the first frame
    eng::Ref<eng::Camera> cam;
    std::vector<eng::Vec2> points;  // start, bends in order, free end; two at least after creation
    bool hitWall = false;           // the last segment is blocked this frame
    RayCastInfo prevCast;           // the last segment's cast of the previous frame

    static constexpr auto fields() {
        return std::tuple{eng::field("debug", &RaycastRope::debug), eng::field("ropeRadius", &RaycastRope::ropeRadius).min(0),
                          eng::field("edgeResolveIterations", &RaycastRope::edgeResolveIterations).min(0),
                          eng::field("edgeDstThreshold", &RaycastRope::edgeDstThreshold).min(0),
                          eng::field("obstacleMask", &RaycastRope::obstacleMask)};
    }

    void Awake() override;
    void Update() override;
    void OnDrawGizmos() override;

private:
    RayCastInfo RayCast(eng::Vec2 start, eng::Vec2 dir, float distance, float radius);
    eng::Vec2 FindEdge(const RayCastInfo& minViewCast, const RayCastInfo& maxViewCast, float distance);
    void CheckPointsToRemove();
    void DrawCross(eng::Vec2 position, float size, eng::Color colour);
};

}  // namespace gs
