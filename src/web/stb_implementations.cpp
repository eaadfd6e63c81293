// stb's implementations for the browser build. The desktop links Debian's
// libstb, which already holds them; emscripten has no such library, so they are
// compiled here once, from the same Debian headers, with stb's default options
// (every image format stb_image reads, as libstb does).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
