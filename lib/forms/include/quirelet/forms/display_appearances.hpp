#pragma once
// Appearances made for showing a form whose file asks viewers to make them (/NeedAppearances
// true): its widgets often carry no appearance, or one older than the value, and would be drawn
// blank. The values are drawn by the same writers filling uses, on a copy; the file itself stays
// as it is until the user edits.
#include <optional>

#include "quirelet/cos/document.hpp"

namespace quirelet::forms {

// Whether the interactive form's /NeedAppearances is the boolean true.
[[nodiscard]] bool form_needs_appearances(const cos::CosDocument& doc);

// A copy in which every text, combo and list field's widgets show the field's value, and every
// check box or radio widget without an appearance for its states gets one, its state following
// the value; none when the form does not ask for appearances or has no field to draw.
[[nodiscard]] std::optional<cos::CosDocument> with_display_appearances(const cos::CosDocument& doc);

}  // namespace quirelet::forms
