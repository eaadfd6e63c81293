#pragma once
// Wraps one value so that it can stand where the data format wants a record,
// e.g. as the element of a list of lists.
#include <tuple>

#include "platform/scene/fields.h"

namespace gs {

template <class T>
struct Container {
    T t{};

    static constexpr auto fields() { return std::tuple{eng::field("t", &Container::t)}; }
};

}  // namespace gs
