#pragma once
// The Format text panel without drawing: its fixed choices and how they are written, the answer
// a frame gives, and the edits an answer makes for an added text box or a paragraph being
// edited in place.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "on_page/content_edit_logic.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

[[nodiscard]] std::span<const double> font_size_choices() noexcept;
[[nodiscard]] std::span<const std::string_view> font_family_choices() noexcept;
[[nodiscard]] std::span<const double> line_spacing_choices() noexcept;

// "10 pt", "10.5 pt": the size in its shortest decimal form.
[[nodiscard]] std::string font_size_label(double size);
// The listed size equal to `size`, if any.
[[nodiscard]] std::optional<std::size_t> listed_font_size(double size);
// "1.15×" with exactly two decimals; empty for 0 (not set), which the panel shows by name.
[[nodiscard]] std::string line_spacing_label(double spacing);

// What the panel answers for a frame: nothing when the working copy equals the given record in
// every field, else the working copy.
[[nodiscard]] std::optional<TextFormat> format_answer(const TextFormat& given, const TextFormat& working);

// The look new text boxes take after a box was formatted: its format with no text and no box.
[[nodiscard]] TextFormat new_box_format_from(const TextFormat& format);

// The edit that gives the added text item `index` of `page` the answered format; none when the
// item is gone or is a picture. The item's text and box stay as they are.
[[nodiscard]] std::optional<engine::EditOperation> text_box_format_operation(std::span<const edit::AddedItem> items,
                                                                             std::uint64_t page, std::size_t index,
                                                                             const TextFormat& answer);

// The record the panel shows for a paragraph: its look (no text, no box), and the paragraph
// edit with the answer taken in.
[[nodiscard]] TextFormat paragraph_panel_format(const ParagraphEdit& edit);
void take_panel_format(ParagraphEdit& edit, const TextFormat& answer);

// Values a number field of the panel keeps: character spacing −5 … 50 points, horizontal scale
// 10 … 400 %.
[[nodiscard]] double held_char_spacing(double points);
[[nodiscard]] double held_horizontal_scale(double percent);

// What the panel keeps across frames and documents: the look of the next new text box, and
// whether the pointer is over the panel this frame (a press there leaves the open editors open).
struct FormatPanelState {
  TextFormat new_box_format;
  // The pointer is pressed on the panel, or one of its lists is open, in this frame.
  bool pressed_on_panel = false;
};

}  // namespace quirelet::gui
