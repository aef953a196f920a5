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

enum class CommentPropertiesTab : std::uint8_t { Appearance = 0, General = 1, ReviewHistory = 2 };

struct CommentPropertiesDialog {
  // The editable copy, the values as read (kept for comparison) and the comment they belong to.
  annot::CommentProperties comment_properties;
  annot::CommentProperties comment_properties_unchanged;
  // Which comment: the dialog's own members (the action that opens it calls the pair its target).
  std::uint64_t comment_properties_page = 0;
  std::uint64_t comment_properties_index = 0;
  CommentPropertiesTab comment_properties_tab = CommentPropertiesTab::Appearance;

  [[nodiscard]] CommentKey comment_key() const noexcept { return {comment_properties_page, comment_properties_index}; }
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
