#pragma once
// Whether a component is of kind T (a class or an interface it implements),
// for the interface's walks over every component of a canvas's entities.
// dynamic_cast answers that by walking the class hierarchy, and fails slowly
// for the many components that are not of the kind; this asks dynamic_cast
// once per concrete class and afterwards compares type_info with the classes
// seen. Single-threaded, as the scene is; the table grows once per class.
#include <typeinfo>
#include <vector>

#include "platform/scene/component.h"

namespace eng {

template <class T>
bool isComponentKind(const Component& c) {
    struct Seen {
        const std::type_info* type;
        bool is;
    };
    static std::vector<Seen> seen;
    const std::type_info& type = typeid(c);
    for (const Seen& s : seen)
        if (*s.type == type) return s.is;
    const bool is = dynamic_cast<const T*>(&c) != nullptr;
    seen.push_back(Seen{&type, is});
    return is;
}

}  // namespace eng
