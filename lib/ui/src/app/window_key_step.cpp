#include "app/window_key_step.hpp"

#include <utility>

namespace quirelet::gui {

void WindowKeyState::defer(std::string_view id, std::optional<std::uint64_t> document) {
  deferred_commands_.push_back({std::string(id), document});
}

std::vector<DeferredCommand> WindowKeyState::take_deferred() {
  return std::exchange(deferred_commands_, {});
}

std::optional<ToolChoice> WindowKeyState::tool_keys(const ToolKeys& keys, const ToolChoice& current) {
  std::optional<ToolChoice> choice;
  const ActiveTool hand{ToolFamily::Hand, 0};
  // Letting the space bar go gives the tool back, unless the hand was put down meanwhile.
  if (saved_tool_ && !keys.space_held) {
    ToolChoice saved = *std::exchange(saved_tool_, std::nullopt);
    if (current.tool == hand) choice = std::move(saved);
  }
  if (keys.blocked || keys.modifier_held) return choice;
  const ToolChoice now = choice.value_or(current);
  if (keys.v_pressed) {
    choice = ToolChoice{};
    saved_tool_.reset();
  }
  if (keys.h_pressed) {
    choice = ToolChoice{hand, {}};
    saved_tool_.reset();
  }
  if (keys.space_held && !saved_tool_ && choice.value_or(now).tool != hand) {
    saved_tool_ = choice.value_or(now);
    choice = ToolChoice{hand, {}};
  }
  return choice;
}

std::vector<std::string> deferred_to_run(const std::vector<DeferredCommand>& kept, bool committed,
                                         std::optional<std::uint64_t> shown_document) {
  std::vector<std::string> run;
  if (!committed) return run;
  for (const DeferredCommand& command : kept) {
    if (command.document == shown_document) run.push_back(command.id);
  }
  return run;
}

}  // namespace quirelet::gui
