#pragma once
// The comment properties dialog without a window: the copies it keeps, the grid its thickness
// slider holds, the names of icons and line endings it offers, and the operations OK makes of
// what changed.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "comments/comments_logic.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// The dialog's tabs; the plain name `PropertiesTab` is already the Document Properties tabs' type.
enum class CommentPropertiesTab : std::uint8_t { Appearance = 0, General = 1, ReviewHistory = 2 };

struct CommentPropertiesDialog {
  // The values as read when the dialog opened (kept for comparison) and the copy the controls change.
  annot::CommentProperties initial;
  annot::CommentProperties edited;
  // Which comment the values belong to.
  CommentKey key;
  CommentPropertiesTab tab = CommentPropertiesTab::Appearance;
};

// Labels of the line endings in the order of their values.
inline constexpr std::array<std::string_view, 10> kLineEndingLabels = {"None",
                                                                       "Square",
                                                                       "Circle",
                                                                       "Diamond",
                                                                       "Open arrow",
                                                                       "Closed arrow",
                                                                       "Butt",
                                                                       "Reverse open arrow",
                                                                       "Reverse closed arrow",
                                                                       "Slash"};
inline constexpr std::array<std::string_view, 7> kNoteIconNames = {"Comment", "Note",         "Help",     "Insert",
                                                                   "Key",     "NewParagraph", "Paragraph"};

// Clamped to 0.5..12 and moved to the nearest multiple of 0.5, halfway going up.
[[nodiscard]] double snap_thickness(double width) noexcept;

// The operation OK applies: none, one alone, or a batch "Change comment properties" with an
// unlock first and a lock last.
[[nodiscard]] std::optional<engine::EditOperation> comment_property_edits(const CommentPropertiesDialog& dialog);

}  // namespace quirelet::gui
