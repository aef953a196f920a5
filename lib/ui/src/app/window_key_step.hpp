#pragma once
// What the window's keyboard step keeps from one frame to the next: the shortcut commands that
// wait a frame for a value typed on the page to be committed, and the tool the space bar put
// aside while it holds the hand. The step itself runs in the application's update; the rules
// that decide what a frame's keys do live here, apart from the toolkit, so they can be tested
// as they are.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_view/page_tool.hpp"

namespace quirelet::gui {

// A shortcut's command held back for the next frame, with the document shown when it was
// pressed (none on the home screen).
struct DeferredCommand {
  std::string id;
  std::optional<std::uint64_t> document;
  friend bool operator==(const DeferredCommand&, const DeferredCommand&) = default;
};

// The tool the pointer works with and the command that chose it.
struct ToolChoice {
  ActiveTool tool;
  std::string command;
  friend bool operator==(const ToolChoice&, const ToolChoice&) = default;
};

// The frame's keys as the tool keys see them.
struct ToolKeys {
  // A dialog, the palette, a text field or a value typed on the page has the keys.
  bool blocked = false;
  // Command, Control, Shift or Alt is down.
  bool modifier_held = false;
  bool v_pressed = false;
  bool h_pressed = false;
  bool space_held = false;
};

class WindowKeyState {
 public:
  // Keeps `id` for the next frame, for `document`.
  void defer(std::string_view id, std::optional<std::uint64_t> document);
  // The commands kept so far, in the order pressed; none are left.
  [[nodiscard]] std::vector<DeferredCommand> take_deferred();

  // V chooses Select and H the hand; holding the space bar shows the hand until it is let go,
  // when the tool it replaced comes back (unless another tool was chosen meanwhile). The tool
  // to choose this frame, if any.
  [[nodiscard]] std::optional<ToolChoice> tool_keys(const ToolKeys& keys, const ToolChoice& current);
  [[nodiscard]] bool holding_hand() const noexcept { return saved_tool_.has_value(); }

 private:
  std::vector<DeferredCommand> deferred_commands_;
  std::optional<ToolChoice> saved_tool_;
};

// Of the commands kept last frame, those to run now: all of them when what was typed on the
// page was committed, each only while its document is the one shown (a command kept on the
// home screen only while no document is shown); none when committing failed.
[[nodiscard]] std::vector<std::string> deferred_to_run(const std::vector<DeferredCommand>& kept, bool committed,
                                                       std::optional<std::uint64_t> shown_document);

}  // namespace quirelet::gui
