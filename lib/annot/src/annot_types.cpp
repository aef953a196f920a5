/*
 * Translates line-ending and note-icon names to small values and back. Both directions use the
 * same two tables, in which a name's position is its value. Unknown names give none, while an
 * out-of-range value gives a fallback name.
 */
#include "quirelet/annot/annot_types.hpp"

#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::annot {
namespace {

// Order matters: "Square" at position 1 is LineEnding(1), so moving an entry changes the name of
// values already in use.
constexpr std::array<std::string_view, 10> kLineEndingNames{
    "None", "Square", "Circle", "Diamond", "OpenArrow", "ClosedArrow", "Butt", "ROpenArrow", "RClosedArrow", "Slash"};
constexpr std::array<std::string_view, 7> kNoteIconNames{"Comment", "Note",         "Help",     "Insert",
                                                         "Key",     "NewParagraph", "Paragraph"};

}  // namespace

std::optional<LineEnding> LineEnding::from_name(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kLineEndingNames.size(); ++i)
    if (kLineEndingNames[i] == name) return LineEnding(static_cast<std::uint8_t>(i));
  return std::nullopt;
}

std::string_view line_ending_name(LineEnding ending) noexcept {
  const auto index = static_cast<std::size_t>(ending);
  return index < kLineEndingNames.size() ? kLineEndingNames[index] : "None";
}

bool is_known_line_ending(std::string_view name) noexcept {
  const std::span<const std::uint8_t> bytes = base::byte_view(name);
  return base::is_valid_utf8(bytes) && LineEnding::from_name(name).has_value();
}

// Compares whole names with case, so "note" gives none and the caller must choose the default.
std::optional<NoteIcon> NoteIcon::from_name(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kNoteIconNames.size(); ++i)
    if (kNoteIconNames[i] == name) return NoteIcon(static_cast<std::uint8_t>(i));
  return std::nullopt;
}

std::string_view note_icon_name(NoteIcon icon) noexcept {
  const auto index = static_cast<std::size_t>(icon);
  return index < kNoteIconNames.size() ? kNoteIconNames[index] : "Note";
}

}  // namespace quirelet::annot
