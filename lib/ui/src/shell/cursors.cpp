/*
 * Builds the cursor shapes once and switches the window between them. Shapes GLFW supplies are
 * created directly; the others are collected as line segments in a Drawing, painted into RGBA
 * pixels and handed over as images. The finished cursors sit in one array indexed by shape, which
 * apply reads and the destructor frees, so GLFW has to stay initialised for the object's whole
 * life.
 */
#include "cursors.hpp"

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace quirelet::ui::shell {
namespace {

// Side of the image in pixels. Drawing coordinates use the same unit with y pointing down, so 12,
// 12 is the centre.
constexpr int kSize = 24;

// A black-on-white line drawing on a transparent square: a white stroke three pixels wide
// under a black one pixel wide, so the shape shows on any background.
class Drawing {
 public:
  Drawing() : pixels_(kSize * kSize * 4, 0) {}
  void line(float x0, float y0, float x1, float y1) { lines_.push_back({x0, y0, x1, y1}); }
  // Approximates the circle by 32 chords, the last of which ends at the full turn and closes it.
  // At r = 8 they stray from the true circle by less than 0.04 pixel.
  void circle(float cx, float cy, float r) {
    constexpr int kSteps = 32;
    for (int i = 0; i < kSteps; ++i) {
      const float a0 = 6.2831853f * static_cast<float>(i) / kSteps;
      const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSteps;
      line(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1));
    }
  }
  GLFWcursor* make(int hot_x, int hot_y) {
    // The wide white pass has to come first: the black one overwrites its middle, and in the other
    // order only white would remain.
    paint(1.6f, 255);
    paint(0.6f, 0);
    GLFWimage image{kSize, kSize, pixels_.data()};
    // GLFW copies the pixels during the call, so the Drawing may go away afterwards.
    return glfwCreateCursor(&image, hot_x, hot_y);
  }

 private:
  struct Line {
    float x0, y0, x1, y1;
  };
  void paint(float half_width, std::uint8_t shade) {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        const float py = static_cast<float>(y) + 0.5f;
        for (const Line& l : lines_) {
          const float dx = l.x1 - l.x0;
          const float dy = l.y1 - l.y0;
          const float len2 = dx * dx + dy * dy;
          // Projects the pixel centre onto the segment. The clamp below makes pixels past an end
          // measure their distance to that end, and a segment of no length counts as a point
          // instead of dividing by zero.
          float t = len2 > 0 ? ((px - l.x0) * dx + (py - l.y0) * dy) / len2 : 0;
          t = std::fmax(0.0f, std::fmin(1.0f, t));
          const float ex = l.x0 + t * dx - px;
          const float ey = l.y0 + t * dy - py;
          // For a vertical line at x = 12, columns 11 and 12 have centres 0.5 away and turn black,
          // while columns 10 and 13, 1.5 away, keep the white of the wider pass.
          if (ex * ex + ey * ey <= half_width * half_width) {
            std::uint8_t* p = &pixels_[static_cast<std::size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = shade;
            p[3] = 255;
            break;
          }
        }
      }
    }
  }
  std::vector<std::uint8_t> pixels_;
  std::vector<Line> lines_;
};

GLFWcursor* double_arrow(float x0, float y0, float x1, float y1) {
  Drawing d;
  d.line(x0, y0, x1, y1);
  // From 5, 5 to 19, 19 both steps are 2.8, so the strokes at the first end run to 5, 10.6 and
  // 10.6, 5.
  const float dx = (x1 - x0) / 5;
  const float dy = (y1 - y0) / 5;
  // Arrow heads: two short strokes at each end, turned ±45° from the shaft.
  d.line(x0, y0, x0 + (dx - dy), y0 + (dy + dx));
  d.line(x0, y0, x0 + (dx + dy), y0 + (dy - dx));
  d.line(x1, y1, x1 - (dx - dy), y1 - (dy + dx));
  d.line(x1, y1, x1 - (dx + dy), y1 - (dy - dx));
  return d.make(kSize / 2, kSize / 2);
}

}  // namespace

Cursors::Cursors() {
  // A slot that is not filled below stays null.
  auto at = [this](CursorShape shape) -> GLFWcursor*& { return cursors_[static_cast<std::size_t>(shape)]; };
  at(CursorShape::Text) = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
  at(CursorShape::PointingHand) = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
  at(CursorShape::Crosshair) = glfwCreateStandardCursor(GLFW_CROSSHAIR_CURSOR);
  at(CursorShape::ResizeHorizontal) = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
  at(CursorShape::ResizeVertical) = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
  at(CursorShape::ResizeNeSw) = double_arrow(19, 5, 5, 19);
  at(CursorShape::ResizeNwSe) = double_arrow(5, 5, 19, 19);
  {
    Drawing d;
    d.line(12, 2, 12, 22);
    d.line(2, 12, 22, 12);
    d.line(12, 2, 9, 5);
    d.line(12, 2, 15, 5);
    d.line(12, 22, 9, 19);
    d.line(12, 22, 15, 19);
    d.line(2, 12, 5, 9);
    d.line(2, 12, 5, 15);
    d.line(22, 12, 19, 9);
    d.line(22, 12, 19, 15);
    at(CursorShape::Move) = d.make(12, 12);
  }
  {
    Drawing d;
    d.circle(12, 12, 8);
    // The ends lie about 7.8 from the centre, so the slash just meets the ring of radius 8.
    d.line(6.5f, 17.5f, 17.5f, 6.5f);
    at(CursorShape::NotAllowed) = d.make(12, 12);
  }
  {
    // An open hand: four fingers over a palm; closed for grabbing.
    Drawing open;
    for (float x : {8.0f, 11.0f, 14.0f, 17.0f}) open.line(x, 5, x, 13);
    open.line(6, 13, 19, 13);
    open.line(6, 13, 8, 20);
    open.line(19, 13, 17, 20);
    open.line(8, 20, 17, 20);
    at(CursorShape::Grab) = open.make(12, 12);
    Drawing closed;
    for (float x : {8.0f, 11.0f, 14.0f, 17.0f}) closed.line(x, 10, x, 13);
    closed.line(6, 13, 19, 13);
    closed.line(6, 13, 8, 20);
    closed.line(19, 13, 17, 20);
    closed.line(8, 20, 17, 20);
    at(CursorShape::Grabbing) = closed.make(12, 12);
  }
}

Cursors::~Cursors() {
  for (GLFWcursor* cursor : cursors_) {
    if (cursor != nullptr) glfwDestroyCursor(cursor);
  }
}

void Cursors::apply(GLFWwindow* window, CursorShape shape) {
  const auto index = static_cast<std::size_t>(shape);
  // Index 0 counts as set from the start, so applying it first does nothing.
  if (index == current_) return;
  current_ = index;
  // A shape the system could not make falls back to the arrow (null).
  glfwSetCursor(window, cursors_[index]);
}

}  // namespace quirelet::ui::shell
