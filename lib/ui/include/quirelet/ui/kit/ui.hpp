#pragma once
// The kit's per-window state: the accessibility registry filled by the widgets, the semantic
// clicks that reached the frame, the widths of resizable panels and the order of layers.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/shell/shell.hpp"

struct ImFont;
struct ImGuiWindow;

namespace quirelet::ui::kit {

struct DialogFooter;

class Ui {
 public:
  explicit Ui(AccessRegistry& registry) : registry_(registry) {}

  void begin_frame(shell::Context& context, std::string window_label);
  // Orders the layers and publishes the frame's tree.
  void end_frame();

  // True once for a widget that an accessibility click in this frame targets.
  [[nodiscard]] bool take_click(std::uint64_t id);
  [[nodiscard]] AccessRegistry& registry() noexcept { return registry_; }
  [[nodiscard]] shell::Context& context() noexcept { return *context_; }

  // A label's node id: labels have no toolkit id of their own, so they are numbered per frame.
  [[nodiscard]] std::uint64_t next_label_id();
  float& panel_width(std::uint64_t id, float initial);
  // The rectangle a widget had when it could last be read (a combo's is hidden while its list
  // is open).
  Bounds& remembered_rect(std::uint64_t id) { return rects_[id]; }

  enum class Front : std::uint8_t { Foreground, Tooltip };
  void bring_to_front(ImGuiWindow* window, Front layer);

  // Modal frames stack in the order they appeared, whatever order they are drawn in: one that
  // comes up while another is open goes over it and takes the keys, and the one under it gets
  // them back when it goes. `enter_modal` notes a modal drawn in this frame.
  struct ModalEntry {
    bool topmost = false;  // on top since an earlier frame: its backdrop and Escape close it
    bool fresh = false;    // first drawn in this frame
    bool take_focus = false;
  };
  [[nodiscard]] ModalEntry enter_modal(std::uint64_t id);
  // Raises a modal's window in its modal's place of the stack.
  void bring_modal_to_front(ImGuiWindow* window, std::uint64_t id);
  // A layer drawn over the dialogs (the command palette) closes on Escape itself: noted in each
  // frame it stays open, it keeps the dialog under it open on the press that closes the layer.
  void note_layer_over_modals() noexcept { layer_over_modals_this_frame_ = true; }
  [[nodiscard]] bool layer_over_modals() const noexcept { return layer_over_modals_last_frame_; }

  // How large a modal dialog's body and closing rows came out when last drawn, in points; the
  // next frame fits the body to the window from them.
  struct ModalFit {
    float body_width = 0;
    float body_height = 0;
    float footer_height = 0;
    bool measured = false;
  };
  [[nodiscard]] ModalFit& modal_fit(std::uint64_t id) { return modal_fits_[id]; }
  // The modal frame whose body is being drawn, for its closing rows; none outside dialogs.
  [[nodiscard]] DialogFooter* dialog_footer() const noexcept { return footer_; }
  DialogFooter* swap_dialog_footer(DialogFooter* footer) noexcept { return std::exchange(footer_, footer); }

 private:
  void close_front_popup_on_escape();
  void raise_modals_in_stack_order();
  void shade_open_popups();

  AccessRegistry& registry_;
  shell::Context* context_ = nullptr;
  std::vector<std::uint64_t> clicks_;
  std::uint64_t labels_ = 0;
  std::map<std::uint64_t, float> panel_widths_;
  std::map<std::uint64_t, Bounds> rects_;
  std::vector<ImGuiWindow*> foreground_;
  std::vector<ImGuiWindow*> tooltip_layer_;
  std::vector<std::uint64_t> modal_stack_;  // bottom to top
  std::vector<std::uint64_t> modals_this_frame_;
  std::vector<std::uint64_t> modals_last_frame_;
  std::optional<std::uint64_t> focused_modal_;
  std::vector<std::pair<ImGuiWindow*, std::uint64_t>> modal_windows_;
  bool layer_over_modals_this_frame_ = false;
  bool layer_over_modals_last_frame_ = false;
  std::map<std::uint64_t, ModalFit> modal_fits_;
  DialogFooter* footer_ = nullptr;
  // The innermost pop-up open when the frame began, for closing it on Escape at the frame's end.
  std::optional<unsigned> front_popup_;
  // The interface language whose translations the fonts were last asked to hold.
  std::string glyph_language_;
};

// The characters of a frame's texts (labels, values, descriptions) that `font` has no glyph for.
// Every widget's text is in the tree, so the fonts learn each character the interface shows,
// whatever the language; the frame's end asks the shell for them.
[[nodiscard]] std::set<char32_t> glyphs_missing_from(const AccessTree& tree, const ImFont& font);

}  // namespace quirelet::ui::kit
