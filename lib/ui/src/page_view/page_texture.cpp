#include "page_view/page_texture.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace quirelet::gui {

PageTexture::PageTexture(std::span<const std::uint32_t> pixels, std::uint32_t width, std::uint32_t height,
                         std::string_view debug_name)
    : width_(width), height_(height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  name_ = name;
  glBindTexture(GL_TEXTURE_2D, name);
  // Linear: an image shown at another scale than it was drawn for (while a new one is made for
  // a new zoom) reads smoothly; at its own pixel size it is shown unchanged.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  // A context without debug labels only notes an error no one reads; the texture is unchanged.
  if (!debug_name.empty()) {
    glObjectLabel(GL_TEXTURE, name, static_cast<GLsizei>(debug_name.size()), debug_name.data());
  }
}

PageTexture& PageTexture::operator=(PageTexture&& other) noexcept {
  if (this != &other) {
    if (name_ != 0) {
      const GLuint name = name_;
      glDeleteTextures(1, &name);
    }
    name_ = std::exchange(other.name_, 0);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

PageTexture::~PageTexture() {
  if (name_ != 0) {
    const GLuint name = name_;
    glDeleteTextures(1, &name);
  }
}

void* PageTexture::handle() const noexcept {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(name_));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace quirelet::gui
