#pragma once
// Bad designer data: one line naming the file, the entity path and the field.
#include <stdexcept>
#include <string>

namespace eng {

class DataError : public std::runtime_error {
public:
    explicit DataError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace eng
