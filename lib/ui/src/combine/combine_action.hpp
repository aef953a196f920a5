#pragma once
// The one request a frame of the combine screen may make: its rows, header, toolbar and keys write
// it while drawing, and it is carried out on the list only after the whole screen is drawn.
#include <array>
#include <cstddef>
#include <optional>
#include <variant>

#include "combine/combine_order.hpp"

namespace quirelet::gui::combine_action {

// An unlock asked for by a row, or by the toolbar for the selection (no row), with the screen
// point the popup is to stand at.
struct Unlock {
  std::optional<std::size_t> row;
  std::array<float, 2> at{};
};
struct ClickModifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  // The platform's command key: Ctrl here.
  bool command = false;
};
struct Click {
  std::size_t row = 0;
  ClickModifiers modifiers;
};
struct SelectAll {};
struct Step {
  bool down = false;
  bool extend = false;
};
struct MoveUp {};
struct MoveDown {};
struct Remove {};
struct Move {
  std::size_t from = 0;
  std::size_t to = 0;
};
struct Sort {
  CombineColumn column = CombineColumn::Name;
};

}  // namespace quirelet::gui::combine_action

namespace quirelet::gui {

// Row indexes are positions in the list as drawn this frame: nothing reorders the rows between
// the drawing and the request being carried out.
using CombineTableAction = std::variant<combine_action::Unlock, combine_action::Click, combine_action::SelectAll,
                                        combine_action::Step, combine_action::MoveUp, combine_action::MoveDown,
                                        combine_action::Remove, combine_action::Move, combine_action::Sort>;

}  // namespace quirelet::gui
