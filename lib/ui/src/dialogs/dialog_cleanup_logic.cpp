/*
 * Turns a report of hidden information into check-box rows, and turns those rows back into a
 * removal list, a yes or no for the button, and a notice. The functions keep no state: the caller
 * holds the rows, and the dialog changes their `selected` flags between calls. The button's rule
 * is derived from the removal list itself, so the two cannot disagree. The notices and the
 * redaction question share one helper for singular and plural.
 */
#include "dialogs/dialog_cleanup_logic.hpp"

#include <algorithm>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// The singular text for exactly one, the plural with {n} filled otherwise (0 included).
std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  if (n == 1) return std::string(ui::tr(one));
  return ui::fill_placeholders(ui::tr(many), {{"n", std::to_string(n)}});
}

}  // namespace

std::vector<HiddenInfoChoice> hidden_info_choices(const redact::HiddenInfoReport& report) {
  std::vector<HiddenInfoChoice> rows;
  for (const redact::HiddenInfoCount& entry : report) rows.push_back({entry.count, entry.category, entry.count > 0});
  return rows;
}

std::vector<redact::HiddenInfoCategory> removal_categories(const std::vector<HiddenInfoChoice>& rows) {
  std::vector<redact::HiddenInfoCategory> categories;
  for (const HiddenInfoChoice& row : rows) {
    // A category named by two rows goes into the list once, at the place of its first chosen row.
    if (row.selected && row.count > 0 && std::ranges::find(categories, row.category) == categories.end()) {
      categories.push_back(row.category);
    }
  }
  return categories;
}

bool removal_allowed(const std::vector<HiddenInfoChoice>& rows) {
  return !removal_categories(rows).empty();
}

std::string removal_notice(const std::vector<HiddenInfoChoice>& rows) {
  std::uint64_t n = 0;
  // Only ticked rows count: a ticked 2, a ticked 0 and an unticked 3 give n = 2 and so the plural
  // text.
  for (const HiddenInfoChoice& row : rows) n += row.selected ? row.count : 0;
  return counted(n, "Removed 1 hidden item. Save to remove them from the file.",
                 "Removed {n} hidden items. Save to remove them from the file.");
}

std::string redaction_question(std::uint64_t marks) {
  return counted(marks,
                 "You are about to apply 1 redaction mark. Text, images and drawings under the marks, and comments "
                 "and form fields that overlap them, are removed permanently.",
                 "You are about to apply {n} redaction marks. Text, images and drawings under the marks, and "
                 "comments and form fields that overlap them, are removed permanently.");
}

std::string redaction_notice(std::uint64_t marks) {
  return counted(marks, "Applied 1 redaction mark. Save to remove the content from the file.",
                 "Applied {n} redaction marks. Save to remove the content from the file.");
}

}  // namespace quirelet::gui
