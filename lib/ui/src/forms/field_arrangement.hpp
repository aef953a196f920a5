#pragma once
// Lining up the selected field widgets with the one the user selected first: aligned to it,
// spread evenly, or given its width, height or both, as one undoable batch.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "page_view/view_state.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/forms/field_model.hpp"

namespace quirelet::gui {

enum class FieldArrangement : std::uint8_t {
  AlignLeft = 0,
  AlignRight,
  AlignTop,
  AlignBottom,
  CenterHorizontally,
  CenterVertically,
  DistributeHorizontally,
  DistributeVertically,
  SameWidth,
  SameHeight,
  SameSize,
};

// "Align fields", "Distribute fields" or "Match field sizes".
[[nodiscard]] std::string_view arrangement_label(FieldArrangement arrangement);

// The batch that moves the further widgets (and, when distributing, the reference too); none
// when the reference is gone, no further widget exists, a distribution has fewer than three
// widgets or nothing would move.
[[nodiscard]] std::optional<engine::EditOperation> arrange_fields(std::span<const forms::FormField> fields,
                                                                  const FieldWidgetRef& reference,
                                                                  std::span<const FieldWidgetRef> further,
                                                                  FieldArrangement arrangement);

}  // namespace quirelet::gui
