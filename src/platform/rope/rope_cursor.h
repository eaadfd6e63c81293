#pragma once
// A rope cursor: changes the rope's length at a point along it, by adding
// particles from the rope's pool or giving them back, so the rest of the rope
// keeps its particles (and their pins).
//
// The cursor sits at `cursorMu` (0 = the rope's start, 1 = its end, as a
// share of its rest length). With `direction` true new particles come out of
// the cursor toward the rope's end; false, toward its start. The element at
// the cursor on that side takes the change: lengthening grows it, splitting
// off elements of the rope's particle spacing whenever it grows past one;
// shortening shrinks it, removing the particle beyond it each time it would
// fall below nothing. New particles copy the mass, radius, colour and filter
// of the rope particle nearest `sourceMu`.
//
// The rest length always becomes exactly the asked length (never below 0):
// when the pool is spent, the cursor's element stretches beyond the spacing.
// It must sit on the same entity as its RopeActor.
#include <tuple>

#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace eng {

class RopeActor;

class RopeCursor final : public Component {
public:
    float cursorMu = 0;
    float sourceMu = 0;
    bool direction = true;

    static constexpr auto fields() {
        return std::tuple{field("cursorMu", &RopeCursor::cursorMu).range(0, 1), field("sourceMu", &RopeCursor::sourceMu).range(0, 1),
                          field("direction", &RopeCursor::direction)};
    }

    // Does nothing while the actor has no blueprint loaded.
    void ChangeLength(float newLength);
    RopeActor* actor() const;

private:
    void lengthen(RopeActor& a, float amount);
    void shorten(RopeActor& a, float amount);
    // Index of the cursor's element in the actor's element list.
    int cursorElement(const RopeActor& a) const;
    // Solver index of the rope particle nearest `sourceMu`.
    int sourceParticle(const RopeActor& a) const;
};

}  // namespace eng
