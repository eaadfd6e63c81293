/*
 * Turns a pair of GLSL sources into one linked program. build() sends each stage through
 * compile(), which puts the context's header in front, and then links the two; a failure at either
 * step deletes the objects made so far and leaves the driver's log in the error string. The GL
 * context must be current throughout.
 */
#include "platform/render/gl_program.h"

#include <vector>

namespace eng {

namespace {
GLuint compile(GLenum stage, const char* source, const char* name, std::string& error) {
    const GLuint s = glCreateShader(stage);
    const char* parts[] = {GlProgram::versionHeader(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // A reported length of 0 still gives one zero byte, so log.data() is a valid empty string.
    std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
}
}  // namespace

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

const char* GlProgram::versionHeader() {
    if (gl::isDesktopContext()) return "#version 330 core\n";
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

bool GlProgram::build(const char* name, const char* vs, const char* fs, std::string& error) {
    const GLuint v = compile(GL_VERTEX_SHADER, vs, name, error);
    if (!v) return false;
    const GLuint f = compile(GL_FRAGMENT_SHADER, fs, name, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, v);
    glAttachShader(program_, f);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok) return true;
    GLint len = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetProgramInfoLog(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(name) + " program: " + log.data();
    glDeleteProgram(program_);
    // With 0 here the destructor does not delete the same program a second time.
    program_ = 0;
    return false;
}

GLint GlProgram::uniform(const char* name) const { return glGetUniformLocation(program_, name); }

}  // namespace eng
