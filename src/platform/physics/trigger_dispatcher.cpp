#include "platform/physics/trigger_dispatcher.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace eng {

namespace {

// ---- the volumes ----
// A sphere or a capsule: the points within `radius` of the segment [p, q].
struct Round {
    btVector3 p, q;
    btScalar radius;
};
// A box: centre, axes (the basis' columns) and half extents.
struct Box {
    btVector3 center;
    btMatrix3x3 axes;
    btVector3 half;
};

bool isPrimitive(const btCollisionShape* s) {
    const int t = s->getShapeType();
    return t == SPHERE_SHAPE_PROXYTYPE || t == BOX_SHAPE_PROXYTYPE || t == CAPSULE_SHAPE_PROXYTYPE;
}

Round roundOf(const btCollisionShape& s, const btTransform& t) {
    if (s.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const auto& sphere = static_cast<const btSphereShape&>(s);
        return Round{t.getOrigin(), t.getOrigin(), sphere.getRadius()};
    }
    const auto& capsule = static_cast<const btCapsuleShape&>(s);
    btVector3 half(0, 0, 0);
    half[capsule.getUpAxis()] = capsule.getHalfHeight();
    return Round{t * -half, t * half, capsule.getRadius()};
}

Box boxOf(const btBoxShape& s, const btTransform& t) {
    return Box{t.getOrigin(), t.getBasis(), s.getHalfExtentsWithMargin()};
}

// Squared distance between the segments [p1, q1] and [p2, q2], either of
// which may be a point.
btScalar segmentsDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    constexpr btScalar kTiny = 1e-12f;
    btScalar s = 0, t = 0;
    if (a <= kTiny && e <= kTiny) return r.length2();
    if (a <= kTiny) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            // Parallel segments: any s will do, the clamps below find t.
            s = denom > kTiny * a * e ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from the point p + t d to the box [-half, half].
btScalar pointBoxDistance2(const btVector3& p, const btVector3& d, btScalar t, const btVector3& half) {
    btScalar sum = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar out = std::fabs(p[i] + t * d[i]) - half[i];
        if (out > 0) sum += out * out;
    }
    return sum;
}

// Squared distance from the segment p + t d, t in [0, 1], to the box
// [-half, half], exactly: the distance squared is convex in t and quadratic
// between the t at which the segment crosses a face plane, so its least
// value lies at a crossing, an end, or the low point of one piece.
btScalar segmentBoxDistance2(const btVector3& p, const btVector3& d, const btVector3& half) {
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (const btScalar plane : {-half[i], half[i]}) {
            const btScalar t = (plane - p[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    // At most eight: an insertion sort.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    btScalar best = pointBoxDistance2(p, d, 0, half);
    for (int k = 0; k < n; ++k) {
        best = std::min(best, pointBoxDistance2(p, d, cuts[k], half));
        if (k + 1 == n || !(cuts[k + 1] > cuts[k])) continue;
        // On this piece each axis is below, within or above the box for the
        // whole piece: the sum of the outside axes' squares is a parabola.
        const btScalar mid = btScalar(0.5) * (cuts[k] + cuts[k + 1]);
        btScalar a = 0, b = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar x = p[i] + mid * d[i];
            if (x > half[i]) {
                a += d[i] * d[i];
                b += d[i] * (p[i] - half[i]);
            } else if (x < -half[i]) {
                a += d[i] * d[i];
                b += d[i] * (p[i] + half[i]);
            }
        }
        if (a > 0) {
            const btScalar t = std::clamp(-b / a, cuts[k], cuts[k + 1]);
            best = std::min(best, pointBoxDistance2(p, d, t, half));
        }
    }
    return best;
}

bool roundsTouch(const Round& a, const Round& b) {
    const btScalar reach = a.radius + b.radius;
    return segmentsDistance2(a.p, a.q, b.p, b.q) <= reach * reach;
}

bool roundTouchesBox(const Round& r, const Box& box) {
    // The segment in the box's frame.
    const btVector3 p = (r.p - box.center) * box.axes;  // row vector times basis: axesᵀ (p - c)
    const btVector3 q = (r.q - box.center) * box.axes;
    return segmentBoxDistance2(p, q - p, box.half) <= r.radius * r.radius;
}

// Separating axes: the 3 + 3 face normals and the 9 edge cross products. The
// boxes touch unless one axis keeps their projections strictly apart. A
// small allowance on the edge axes keeps nearly parallel edges (whose cross
// product is nearly zero) from looking apart through rounding.
bool boxesTouch(const Box& a, const Box& b) {
    btScalar r[3][3], absR[3][3];
    constexpr btScalar kParallel = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = a.axes.getColumn(i).dot(b.axes.getColumn(j));
            absR[i][j] = std::fabs(r[i][j]) + kParallel;
        }
    const btVector3 d = b.center - a.center;
    const btScalar t[3] = {d.dot(a.axes.getColumn(0)), d.dot(a.axes.getColumn(1)), d.dot(a.axes.getColumn(2))};
    const btVector3& ha = a.half;
    const btVector3& hb = b.half;
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const btScalar rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool primitivesTouch(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                     const btTransform& tb) {
    const bool aBox = a.getShapeType() == BOX_SHAPE_PROXYTYPE;
    const bool bBox = b.getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (aBox && bBox) return boxesTouch(boxOf(static_cast<const btBoxShape&>(a), ta), boxOf(static_cast<const btBoxShape&>(b), tb));
    if (aBox) return roundTouchesBox(roundOf(b, tb), boxOf(static_cast<const btBoxShape&>(a), ta));
    if (bBox) return roundTouchesBox(roundOf(a, ta), boxOf(static_cast<const btBoxShape&>(b), tb));
    return roundsTouch(roundOf(a, ta), roundOf(b, tb));
}

// One pair's test: a point at distance 0 in its manifold while the volumes
// touch, none while they do not.
class TriggerOverlapAlgorithm final : public btCollisionAlgorithm {
public:
    TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                            const btCollisionObjectWrapper* body1)
        : btCollisionAlgorithm(ci),
          // Its own manifold, never one shared with a compound's other
          // children: it is cleared at every test.
          manifold_(m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject())) {}
    ~TriggerOverlapAlgorithm() override { m_dispatcher->releaseManifold(manifold_); }
    TriggerOverlapAlgorithm(const TriggerOverlapAlgorithm&) = delete;
    TriggerOverlapAlgorithm& operator=(const TriggerOverlapAlgorithm&) = delete;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        result->setPersistentManifold(manifold_);
        // Refilled from scratch: a point kept from an earlier test would be
        // moved with its bodies by Bullet and could read as touching after
        // the volumes parted.
        manifold_->clearManifold();
        const btTransform& t0 = body0->getWorldTransform();
        const btTransform& t1 = body1->getWorldTransform();
        if (!primitivesTouch(*body0->getCollisionShape(), t0, *body1->getCollisionShape(), t1)) return;
        // Where and along what the contact lies means nothing to a trigger;
        // the point is body1's centre, the normal from it towards body0.
        btVector3 normal = t0.getOrigin() - t1.getOrigin();
        normal = normal.length2() > btScalar(1e-12) ? normal.normalized() : btVector3(0, 1, 0);
        result->addContactPoint(normal, t1.getOrigin(), 0);
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        manifolds.push_back(manifold_);
    }

private:
    btPersistentManifold* manifold_;
};

}  // namespace

btCollisionAlgorithm* TriggerDispatcher::findAlgorithm(const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1,
                                                       btPersistentManifold* sharedManifold,
                                                       ebtDispatcherQueryType queryType) {
    const bool trigger =
        !body0->getCollisionObject()->hasContactResponse() || !body1->getCollisionObject()->hasContactResponse();
    if (queryType != BT_CONTACT_POINT_ALGORITHMS || !trigger || !isPrimitive(body0->getCollisionShape()) ||
        !isPrimitive(body1->getCollisionShape()))
        return btCollisionDispatcher::findAlgorithm(body0, body1, sharedManifold, queryType);
    btCollisionAlgorithmConstructionInfo ci;
    ci.m_dispatcher1 = this;
    void* memory = allocateCollisionAlgorithm(sizeof(TriggerOverlapAlgorithm));
    return new (memory) TriggerOverlapAlgorithm(ci, body0, body1);
}

}  // namespace eng
