#pragma once
// A structural element of a rope: the stretch between two neighbouring
// particles, which the solver keeps at its rest length.
namespace eng {

struct RopeElement {
    int particle1 = 0;  // indices into the solver's particle arrays (blueprints: into their own)
    int particle2 = 0;
    float restLength = 0;
    bool operator==(const RopeElement&) const = default;
};

}  // namespace eng
