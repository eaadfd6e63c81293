#pragma once
// A vertex array with one vertex buffer whose contents are replaced every
// frame (lines, debug shapes, interface quads). The buffer only grows, so a
// steady frame uploads into storage it already has. Platform-internal.
#include "platform/render/gl_api.h"

#include <cstddef>

namespace eng {

class GlStreamBuffer {
public:
    GlStreamBuffer() = default;
    ~GlStreamBuffer();
    GlStreamBuffer(const GlStreamBuffer&) = delete;
    GlStreamBuffer& operator=(const GlStreamBuffer&) = delete;

    void create();
    // Describes one float attribute of the interleaved vertex (after create).
    void attribute(GLuint location, GLint components, GLsizei stride, size_t offset);
    // Binds the vertex array and replaces the buffer's contents.
    void upload(const void* data, size_t bytes);
    void bind() const { glBindVertexArray(vao_); }
    GLuint vao() const { return vao_; }

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    size_t capacity_ = 0;
};

}  // namespace eng
