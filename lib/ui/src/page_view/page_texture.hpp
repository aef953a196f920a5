#pragma once
// A drawn page held by the graphics card, so the page view can show it every frame without
// uploading it again. Made and dropped on the UI thread, where the drawing context lives.
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace quirelet::gui {

class PageTexture {
 public:
  // Uploads `width` x `height` pixels of R, G, B, A bytes, row by row from the top, labelled
  // `debug_name` for graphics debuggers when one is given.
  PageTexture(std::span<const std::uint32_t> pixels, std::uint32_t width, std::uint32_t height,
              std::string_view debug_name = {});
  PageTexture(PageTexture&& other) noexcept
      : name_(std::exchange(other.name_, 0)), width_(other.width_), height_(other.height_) {}
  PageTexture& operator=(PageTexture&& other) noexcept;
  PageTexture(const PageTexture&) = delete;
  PageTexture& operator=(const PageTexture&) = delete;
  ~PageTexture();

  // The toolkit's handle for the texture.
  [[nodiscard]] void* handle() const noexcept;
  [[nodiscard]] std::uint32_t width() const noexcept { return width_; }
  [[nodiscard]] std::uint32_t height() const noexcept { return height_; }

 private:
  unsigned name_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

}  // namespace quirelet::gui
