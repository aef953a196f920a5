/*
 * Turns a comparison's data into what the screens show, without drawing or keeping any state. One
 * part settles which older document the dialog proposes; the other derives colours, rectangles,
 * texts and the place to scroll to from the text changes and area marks. Positions and page
 * numbers follow the new document, and pages are 0-based until they are written into a text.
 */
#include "review/compare_rules.hpp"

#include <algorithm>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Expects both rectangles with their low corner first. The edges count: a mark from x 10 to 20
// meets a text from 20 to 30, since 20 >= 20 and 10 <= 30, provided the heights meet too. The mark
// is narrowed to float first, so that both sides are compared at the same precision.
bool overlaps(const engine::VisualDifference& mark, const CompareHighlight& text) {
  const auto x0 = static_cast<float>(mark.x0);
  const auto y0 = static_cast<float>(mark.y0);
  const auto x1 = static_cast<float>(mark.x1);
  const auto y1 = static_cast<float>(mark.y1);
  return mark.page == text.page && x1 >= text.rect[0] && x0 <= text.rect[2] && y1 >= text.rect[1] && y0 <= text.rect[3];
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

std::vector<CompareCandidate> compare_candidates(std::span<const OpenTabDocument> tabs, std::uint64_t active) {
  std::vector<CompareCandidate> candidates;
  for (const OpenTabDocument& tab : tabs) {
    if (tab.document != active) candidates.push_back({tab.document, tab.name});
  }
  return candidates;
}

// A choice whose document has been closed or has become the active one is no longer among the
// candidates, and is replaced here.
void correct_old_choice(std::optional<std::uint64_t>& choice, std::span<const CompareCandidate> candidates) {
  const bool offered =
      choice && std::ranges::any_of(candidates, [&](const CompareCandidate& c) { return c.document == *choice; });
  if (offered) return;
  choice = candidates.empty() ? std::nullopt : std::optional(candidates.front().document);
}

// Replaced leaves the switch and takes the blue at the end, as would a value outside the
// enumeration.
ui::Rgba change_colour(compare::ChangeKind kind) noexcept {
  switch (kind) {
    case compare::ChangeKind::Inserted: return {51, 191, 76, 255};
    case compare::ChangeKind::Deleted: return {229, 63, 63, 255};
    case compare::ChangeKind::Replaced: break;
  }
  return {51, 114, 242, 255};
}

// A change without rectangles on its new side adds nothing here; its focus can still point to an
// anchor.
std::vector<CompareHighlight> comparison_highlights(const compare::TextComparison& report,
                                                    std::span<const engine::VisualDifference> marks) {
  std::vector<CompareHighlight> highlights;
  for (const compare::TextChange& change : report.changes) {
    const compare::ChangeSide& side = change.new_side;
    for (std::size_t i = 0; i < side.rects.size(); ++i) {
      const compare::WordBox& box = side.rects[i];
      // A change whose words run over a page break has rectangles on two pages; each is drawn
      // on the page its words are on, not all on the page the change starts on.
      highlights.push_back({{static_cast<float>(box.x0), static_cast<float>(box.y0), static_cast<float>(box.x1),
                             static_cast<float>(box.y1)},
                            i < side.rect_pages.size() ? side.rect_pages[i] : side.page,
                            change_colour(change.kind)});
    }
  }
  // Fixed before marks are added, so marks are tested against text only and two marks that overlap
  // each other both stay.
  const std::size_t text_count = highlights.size();
  for (const engine::VisualDifference& mark : marks) {
    // Taken anew for each mark because push_back may move the vector's storage and leave an older
    // span dangling.
    const auto text = std::span(highlights).first(text_count);
    if (std::ranges::any_of(text, [&](const CompareHighlight& h) { return overlaps(mark, h); })) continue;
    highlights.push_back({{static_cast<float>(mark.x0), static_cast<float>(mark.y0), static_cast<float>(mark.x1),
                           static_cast<float>(mark.y1)},
                          mark.page,
                          kAreaMarkColour});
  }
  return highlights;
}

std::string comparison_notice(std::uint64_t changes) {
  if (changes == 0) return std::string(ui::tr("The text is the same"));
  if (changes == 1) return std::string(ui::tr("1 difference found"));
  return ui::fill_placeholders(ui::tr("{n} differences found"), {{"n", std::to_string(changes)}});
}

// Both texts are quoted so that leading or trailing spaces show; a replacement of "cat" by "dog"
// puts the arrow between the two quoted words.
std::string change_row_text(const compare::TextChange& change) {
  switch (change.kind) {
    case compare::ChangeKind::Inserted: return "+ " + quoted(change.new_side.text);
    case compare::ChangeKind::Deleted: return "\u2212 " + quoted(change.old_side.text);
    case compare::ChangeKind::Replaced: break;
  }
  return quoted(change.old_side.text) + " \u2192 " + quoted(change.new_side.text);
}

std::string change_heading(const compare::TextChange& change) {
  const std::string kind(ui::tr(compare::change_kind_name(change.kind)));
  // The new side's page is used for deletions too, since the differences are shown on the new
  // document; index 2 reads as page 3.
  const std::string page = std::to_string(change.new_side.page + 1);
  return ui::fill_placeholders(ui::tr("{kind} \u00b7 page {p}"), {{"kind", kind}, {"p", page}});
}

// The first rectangle wins, then the anchor when the side has one. With neither, only the page is
// set, so the view still moves but no outline is drawn.
ChangeFocus change_focus(const compare::TextChange& change) {
  ChangeFocus focus{change.new_side.page, std::nullopt};
  if (!change.new_side.rects.empty()) {
    focus.rect = change.new_side.rects.front();
  } else if (change.new_side.anchored) {
    focus.rect = change.new_side.anchor;
  }
  return focus;
}

}  // namespace quirelet::gui
