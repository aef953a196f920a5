/*
 * Turns the selected widgets into the edit that deletes their fields, and the dialog's page range
 * into a list of page indexes. Deletion goes by field name, so several widgets of one field count
 * once.
 */
#include "forms/field_copies.hpp"

#include <algorithm>
#include <utility>

namespace quirelet::gui {

std::optional<engine::EditOperation> take_field_selection(std::optional<FieldWidgetRef>& primary,
                                                          std::vector<FieldWidgetRef>& extra) {
  using Op = engine::EditOperation;
  const std::optional<FieldWidgetRef> leading = std::exchange(primary, std::nullopt);
  if (!leading) return std::nullopt;
  std::vector<std::string> names = {leading->full_name};
  for (FieldWidgetRef& widget : std::exchange(extra, {})) {
    // A leading "a" with further "a" and "b" gives "a", "b" and the label "Delete 2 fields".
    if (std::ranges::find(names, widget.full_name) == names.end()) names.push_back(std::move(widget.full_name));
  }
  if (names.size() == 1) return Op{Op::DeleteField{std::move(names.front())}};
  Op::Batch batch;
  batch.label = "Delete " + std::to_string(names.size()) + " fields";
  for (std::string& name : names) batch.operations.push_back(Op{Op::DeleteField{std::move(name)}});
  return Op{std::move(batch)};
}

void DuplicateFieldForm::open_for(std::string name, std::uint64_t page_count) {
  duplicate_field_name = std::move(name);
  duplicate_from_page = 1;
  duplicate_to_page = std::max<std::uint64_t>(page_count, 1);
  duplicate_all_pages = true;
}

// The range is cut to the document: 3 to 9 on five pages gives indexes 2, 3 and 4. A start beyond
// the end, or a document without pages, gives an empty list.
std::vector<std::uint64_t> DuplicateFieldForm::pages(std::uint64_t page_count) const {
  const std::uint64_t first = duplicate_all_pages ? 1 : std::max<std::uint64_t>(duplicate_from_page, 1);
  const std::uint64_t last = duplicate_all_pages ? page_count : std::min(duplicate_to_page, page_count);
  std::vector<std::uint64_t> chosen;
  for (std::uint64_t page = first; page <= last; ++page) chosen.push_back(page - 1);
  return chosen;
}

}  // namespace quirelet::gui
