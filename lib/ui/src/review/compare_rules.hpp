#pragma once
// Comparing an older open document with the active one: which documents the Compare Files
// dialog offers, the coloured rectangles a comparison leaves on the new document's pages, what
// the results panel shows of each change, and what it asks for.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/compare/text_comparison.hpp"
#include "quirelet/engine/document_compare.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

struct CompareCandidate {
  std::uint64_t document = 0;
  std::string name;
};

// One open tab: its document and that document's display name.
struct OpenTabDocument {
  std::uint64_t document = 0;
  std::string name;
};

// The tabs' documents other than the active one, in tab order.
[[nodiscard]] std::vector<CompareCandidate> compare_candidates(std::span<const OpenTabDocument> tabs,
                                                               std::uint64_t active);
// Keeps the choice while it names a candidate, else takes the first candidate (none without one).
void correct_old_choice(std::optional<std::uint64_t>& choice, std::span<const CompareCandidate> candidates);

// A rectangle over a page of the new document (x0, y0, x1, y1 in its user space).
struct CompareHighlight {
  std::array<float, 4> rect{};
  std::uint64_t page = 0;
  ui::Rgba colour;
  friend bool operator==(const CompareHighlight&, const CompareHighlight&) = default;
};

inline constexpr ui::Rgba kAreaMarkColour{240, 140, 26, 255};
// Green, red and blue for inserted, deleted and replaced text.
[[nodiscard]] ui::Rgba change_colour(compare::ChangeKind kind) noexcept;

// One highlight per rectangle of each change's new side, in report order, then every area mark
// that overlaps none of those on its page (touching edges count as overlapping).
[[nodiscard]] std::vector<CompareHighlight> comparison_highlights(const compare::TextComparison& report,
                                                                  std::span<const engine::VisualDifference> marks);

// "The text is the same", "1 difference found", "{n} differences found".
[[nodiscard]] std::string comparison_notice(std::uint64_t changes);
// The row's second line, untranslated: + "new", − "old", or "old" → "new".
[[nodiscard]] std::string change_row_text(const compare::TextChange& change);
// The row's first line: "Replaced · page 3".
[[nodiscard]] std::string change_heading(const compare::TextChange& change);

// Where showing a change takes the view: its page and the rectangle to point at there.
struct ChangeFocus {
  std::uint64_t page = 0;
  std::optional<compare::WordBox> rect;
};
[[nodiscard]] ChangeFocus change_focus(const compare::TextChange& change);

// The results panel lists at most this many rows; every change still counts elsewhere.
inline constexpr std::size_t kCompareRowLimit = 2000;

struct CompareResults {
  compare::TextComparison report;
  std::vector<engine::VisualDifference> marks;
  std::uint64_t old_document = 0;
  std::uint64_t new_document = 0;
  std::vector<CompareHighlight> highlights;
  std::optional<std::size_t> selected;
  std::optional<ChangeFocus> focus;
};

// What the results panel asked for in a frame.
struct CompareAction {
  enum class Kind : std::uint8_t { Select, MarkAsComments, Report, Clear };
  Kind kind = Kind::Select;
  std::size_t change = 0;  // with Select
};

struct CompareState {
  // The older version last chosen; proposed again while it stays open.
  std::optional<std::uint64_t> compare_old_document;
  // The last comparison: the document compared and its differences.
  std::optional<CompareResults> compare_result;
  std::optional<CompareAction> action;
};

}  // namespace quirelet::gui
