/*
 * Pairs a vertex array with its buffer: create makes both, attribute records the layout in the
 * array, and upload refills the buffer from its start, each leaving the pair bound for the calls
 * that follow.
 */
#include "platform/render/gl_stream_buffer.h"

#include <algorithm>

namespace eng {

GlStreamBuffer::~GlStreamBuffer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void GlStreamBuffer::create() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void GlStreamBuffer::attribute(GLuint location, GLint components, GLsizei stride, size_t offset) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

void GlStreamBuffer::upload(const void* data, size_t bytes) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (bytes > capacity_) {
        // Room to grow, so that a frame with a little more does not reallocate.
        capacity_ = std::max(bytes + bytes / 2, static_cast<size_t>(64 * 1024));
        // Passing null only reserves storage: a first upload of 10,000 bytes reserves 65,536, one
        // of 100,000 reserves 150,000. The data itself goes in below.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace eng
