#pragma once
// Panels, frames, areas and modal frames as scopes: each opens its toolkit window or group and
// its accessibility container, and closes both at the end of the scope.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::ui::kit {

class ContainerScope {
 public:
  ContainerScope(Ui& ui, AccessNode node) : ui_(ui) { ui_.registry().open_container(std::move(node)); }
  ~ContainerScope() { ui_.registry().close_container(); }
  ContainerScope(const ContainerScope&) = delete;
  ContainerScope& operator=(const ContainerScope&) = delete;

 private:
  Ui& ui_;
};

// A window placed at a fixed rectangle, without decoration, recorded as a container.
class PanelScope {
 public:
  PanelScope(Ui& ui, const char* id, ImVec2 pos, ImVec2 size, ImGuiWindowFlags extra = 0);
  PanelScope(const PanelScope&) = delete;
  PanelScope& operator=(const PanelScope&) = delete;
  [[nodiscard]] bool visible() const noexcept { return window_.visible(); }

 private:
  WindowGuard window_;
  ContainerScope container_;
};

enum class Side : std::uint8_t { Left, Right };

struct SidePanelOptions {
  float default_width = 240;
  float min_width = 160;
  float max_width = 480;
  bool resizable = true;
};

// Hands out the window's rectangle: top and bottom panels take full-width strips, side panels
// take full-height strips of what is left, and the central panel takes the rest.
class Panels {
 public:
  explicit Panels(Ui& ui);
  [[nodiscard]] PanelScope top(const char* id, float height);
  [[nodiscard]] PanelScope bottom(const char* id, float height);
  [[nodiscard]] PanelScope side(const char* id, Side side, const SidePanelOptions& options);
  [[nodiscard]] PanelScope central(const char* id);

 private:
  Ui& ui_;
  ImVec2 min_;
  ImVec2 max_;
};

// The toolkit pads a window alike on opposite sides: a panel whose right or bottom margin
// differs from its left or top one moves the edge of its work area to that margin, from inside
// the panel's scope.
void set_far_margins(float right, float bottom);

// A 1-point stroke along the current window's own edge, outside its inner margin and clip, as a
// panel frame's outline.
void stroke_window_edge(ImU32 colour);

struct Shadow {
  float offset_y = 0;
  float blur = 0;
  ImU32 color = 0;
};

// A shadow behind the rectangle min..max with corners of `radius`, moved down by its offset and
// spread over its blur width.
void paint_shadow(ImDrawList& list, ImVec2 min, ImVec2 max, float radius, const Shadow& shadow);

struct FrameStyle {
  ImU32 fill = 0;
  ImU32 stroke = 0;
  float stroke_width = 0;
  float radius = 0;
  float inner_margin = 0;
  float outer_margin = 0;
  Shadow shadow;
};

// Contents drawn inside a painted rectangle whose size follows them.
class FrameScope {
 public:
  FrameScope(Ui& ui, const FrameStyle& style);
  ~FrameScope();
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  FrameStyle style_;
  ImDrawList* list_;
  ImDrawListSplitter splitter_;
  ImVec2 origin_;
};

enum class Layer : std::uint8_t { Background, Middle, Foreground, Tooltip };

// Where the area `id` goes so that, at the size it had in the frame before, it lies inside the
// window: moved left and up from `pos` as far as needed, but never past the window's top-left.
[[nodiscard]] ImVec2 inside_window(const char* id, ImVec2 pos);

// A free-standing area at a fixed position in a layer.
class AreaScope {
 public:
  AreaScope(Ui& ui, const char* id, ImVec2 pos, Layer layer);
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;

 private:
  WindowGuard window_;
  ContainerScope container_;
};

enum class ModalClose : std::uint8_t { None, Backdrop, Escape };

// A dialog over a dimmed backdrop (black at alpha 100). A click on the backdrop closes it, and
// so does Escape while it is the topmost modal and no list or menu is open; `open` is cleared
// then and `closed_by` tells how.
//
// The dialog never grows past the window: its body scrolls inside it instead, and the body's
// last row of buttons (`dialog_end_row`) stays in view under the scrolling part.
class ModalScope {
 public:
  ModalScope(Ui& ui, const char* id, std::string_view title, bool& open);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  [[nodiscard]] ModalClose closed_by() const noexcept { return closed_by_; }
  // Whether this window stands in front of every other modal window of the frame.
  [[nodiscard]] bool topmost() const noexcept { return topmost_; }

 private:
  void open_body(std::uint64_t fit_id);
  void close_body();

  Ui& ui_;
  ModalClose closed_by_ = ModalClose::None;
  bool topmost_ = false;
  std::optional<WindowGuard> window_;
  std::optional<ContainerScope> container_;
  DialogFooter footer_;
  DialogFooter* outer_footer_ = nullptr;
  std::uint64_t fit_id_ = 0;
};

}  // namespace quirelet::ui::kit
