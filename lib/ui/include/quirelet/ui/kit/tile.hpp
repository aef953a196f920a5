#pragma once
// A free-form interactive rectangle the caller paints itself (a page cell, a gap button): it
// senses clicks, double clicks, secondary clicks and drags, and records a node with its role,
// label and selected state so that it can be found and clicked by label.
#include <optional>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::ui::kit {

struct TileOptions {
  bool enabled = true;
  bool draggable = true;
  // Present for items that can be selected (ListBoxOption); absent for plain buttons.
  std::optional<bool> selected;
};

// `id` makes the toolkit id; `label` is the accessible name. The rectangle is in screen points.
// The caller reserves the space; the tile takes none of the layout's flow. An accessibility
// click counts as a plain primary click.
Response tile(Ui& ui, std::string_view id, std::string_view label, const Bounds& rect, const TileOptions& options = {});

}  // namespace quirelet::ui::kit
