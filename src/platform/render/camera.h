#pragma once
// A camera: where the scene is seen from. It looks along its entity's +z with
// the entity's +y up and fills the whole screen (Screen::width x height).
//
// Screen points are pixels from the bottom-left corner; the z of a screen
// point is the depth along the camera's forward axis, in world units.
//
// Designer fields (JSON):
//   {"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.3,
//    "farClipPlane": 1000, "backgroundColor": "#31507A",
//    "orthographic": false, "orthographicSize": 5}}
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace eng {

class Camera : public Component {
public:
    float fieldOfView = 60;     // vertical, degrees (perspective)
    float nearClipPlane = 0.3f; // world units
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.31f, 0.47f, 1};
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units (orthographic)

    static constexpr auto fields() {
        return std::tuple{field("fieldOfView", &Camera::fieldOfView).above(0).below(180), field("nearClipPlane", &Camera::nearClipPlane),
                          field("farClipPlane", &Camera::farClipPlane),
                          field("backgroundColor", &Camera::backgroundColor),
                          field("orthographic", &Camera::orthographic),
                          field("orthographicSize", &Camera::orthographicSize).above(0)};
    }

    // The clip planes across fields: far beyond near, and near in front of a
    // perspective camera (an orthographic one may start at or behind itself).
    void CheckData(LoadContext& ctx) const;

    void Awake() override;
    void OnDestroy() override;

    // The first active, enabled camera on an entity tagged "MainCamera", else
    // the first active, enabled camera; nullptr when there is none. Cameras count
    // from their creation hook on, in that order. Valid until the next destroy.
    static Camera* main();

    // World point → screen pixels (origin bottom-left), z = depth along forward.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Screen pixels with z = depth along forward → world point. The inverse of
    // WorldToScreenPoint for every depth (a depth of 0 gives the camera's own
    // position in perspective, a point on the camera's plane in orthographic).
    Vec3 ScreenToWorldPoint(Vec3 screen) const;

    // Width over height of the screen.
    static float aspect();
    // World → camera space, the camera looking along +z.
    Mat4 viewMatrix() const;
    // Camera space → GL clip space.
    Mat4 projectionMatrix() const;
};

}  // namespace eng
