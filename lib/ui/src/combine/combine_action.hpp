#pragma once
// The one request a frame of the combine screen may make: its controls and keys choose it while
// drawing, and it is carried out only after the whole screen is drawn.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "combine/combine_header.hpp"
#include "combine/combine_list.hpp"

namespace quirelet::gui::combine_action {

struct Click {
  std::size_t position;
  bool extend;
  bool toggle;
};
struct Step {
  CursorStep direction;
  bool extend;
};
// An unlock asked for by a row, or by the toolbar for the selection (no row), with the place
// the popup is to stand.
struct Unlock {
  std::optional<std::size_t> position;
  ImVec2 at;
};
struct Move {
  std::size_t from;
  std::size_t to;
};
enum class Simple : std::uint8_t {
  AddFiles,
  AddFolder,
  AddFolderTree,
  MoveUp,
  MoveDown,
  Remove,
  Undo,
  Redo,
  Combine,
  SelectAll
};

}  // namespace quirelet::gui::combine_action

namespace quirelet::gui {

using CombineTableAction =
    std::variant<std::monostate, combine_action::Click, combine_action::Step, combine_action::Move,
                 combine_action::Unlock, combine_action::Simple, CombineHeaderAction>;

}  // namespace quirelet::gui
