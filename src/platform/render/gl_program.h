#pragma once
// A linked GL shader program. Sources are written once in the GLSL ES 3.00
// dialect without a #version line; the header for the running context is put
// in front: "#version 300 es" with default precisions on GLES/WebGL2, or
// "#version 330 core" on a desktop core context. Platform-internal (GL types).
#include "platform/render/gl_api.h"

#include <string>

namespace eng {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the driver's log in `error`. Attribute
    // locations come from layout(location = N) in the vertex source.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
    GLuint id() const { return program_; }
    // -1 for a uniform the driver optimised away (setting it is then a no-op).
    GLint uniform(const char* name) const;

    // The header that makes a source compile in the current context.
    static const char* versionHeader();

private:
    GLuint program_ = 0;
};

}  // namespace eng
