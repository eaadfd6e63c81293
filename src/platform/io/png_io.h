#pragma once
// PNG files of RGBA8 pixels, top row first: screenshots write them, tests and
// tools read them back.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// False with `error` when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);
// Any PNG the decoder knows, converted to RGBA8; false when it is missing or unreadable.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);

}  // namespace eng
