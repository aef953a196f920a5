#pragma once
// The pen a font program reader draws a glyph with. Commands arrive in 16.16 fixed point; the
// pen holds the last one back until the next arrives, so that closing a contour can drop a
// final line that merely returns to the contour's start.
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_interpret {

struct FixedPoint {
  std::int32_t x = 0;  // 16.16
  std::int32_t y = 0;
  friend constexpr bool operator==(const FixedPoint&, const FixedPoint&) = default;
};

class OutlinePath {
 public:
  // Draws into `path`, which must outlive the pen.
  explicit OutlinePath(Path& path) noexcept : path_(&path) {}

  void move_to(FixedPoint p);
  // A line ending where the pending element ends is dropped.
  void line_to(FixedPoint p);
  void curve_to(FixedPoint c1, FixedPoint c2, FixedPoint p);
  // Emits the pending element in closing mode (a move is dropped, a line back onto the start
  // point is dropped) and, when a contour is open, ends it with a close element (only when the
  // path holds something).
  void close();
  // Emits whatever is still pending; call once the program has finished drawing.
  void finish();

  [[nodiscard]] bool contour_open() const noexcept { return contour_open_; }

 private:
  struct PendingMove {
    FixedPoint p;
  };
  struct PendingLine {
    FixedPoint p;
  };
  struct PendingCurve {
    FixedPoint c1, c2, p;
  };
  using Pending = std::variant<std::monostate, PendingMove, PendingLine, PendingCurve>;

  void push(bool closing);
  // Where the pending element ends, when there is one.
  [[nodiscard]] std::optional<FixedPoint> pending_end() const noexcept;

  Path* path_;
  Pending pending_;
  bool contour_open_ = false;
  FixedPoint start_;
  bool has_start_ = false;
};

}  // namespace quirelet::pdf_interpret
