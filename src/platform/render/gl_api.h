#pragma once
// The GL entry points of the renderer, from one place. On the desktop libepoxy
// resolves them at run time for whichever context the backend made (desktop GL
// 3.3 core or GLES 3.0); in the browser emscripten's GLES 3 header maps them to
// WebGL 2. Everything is written in the GLES 3.0 subset either way.
// Platform-internal (GL types).
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace eng::gl {

// True on a desktop GL context, whose shaders need a "#version 330 core" header.
inline bool isDesktopContext() {
#if defined(__EMSCRIPTEN__)
    return false;  // WebGL 2 is always GLSL ES 3.00
#else
    return epoxy_is_desktop_gl();
#endif
}

}  // namespace eng::gl
