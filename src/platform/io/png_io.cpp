#include "platform/io/png_io.h"

// libstb holds the implementations; only the declarations come in here.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

#include "platform/io/file_system.h"

namespace eng {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no pixels to write to \"" + path + "\"";
        return false;
    }
    // stbi_write_png ignores the results of its own writes, so a full disk would
    // pass for a written file: it encodes into memory here and the file is
    // written where every write is checked.
    std::vector<uint8_t> png;
    const auto collect = [](void* context, void* data, int size) {
        auto& out = *static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(collect, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode the pixels for \"" + path + "\"";
        return false;
    }
    return fs::writeFile(path, png, error);
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return false;
    rgba.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace eng
