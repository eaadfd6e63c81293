#pragma once
// A designer-tuned pair of limits with a random pick between them. The pick
// rule depends on the value type (integers exclude max, floats include it), so
// the base only holds the limits and each concrete range decides how to draw.
// Concrete ranges are plain records: default-constructible for the data loader
// and copyable, with their own field tables.

namespace gs {

template <class T>
class Range {
public:
    T min{};
    T max{};

    virtual ~Range() = default;

    // A value between min and max drawn from the global generator.
    virtual T RandomValue() const = 0;

protected:
    Range() = default;
    Range(T min, T max) : min(min), max(max) {}
    Range(const Range&) = default;
    Range& operator=(const Range&) = default;
};

}  // namespace gs
