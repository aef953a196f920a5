/*
 * Edits the rows, selection and sort of the combine list and steps through saved copies of them.
 * Appends, moves and removals return early when they would change nothing; otherwise they store
 * the list first and then change it, so an undo step holds the state from before the edit. The
 * selection, anchor and cursor hold row ids, not positions, and so follow their rows through any
 * reordering. Moving rows by hand clears the sort, while appended rows are sorted in if one is
 * set.
 */
#include "combine/combine_list.hpp"

#include <algorithm>
#include <utility>

#include "quirelet/base/utf.hpp"
#include "quirelet/print/page_ranges.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

namespace {

PageSelection count_selected_pages(const std::string& text, std::uint64_t page_count) {
  // Blank text stands for the whole file: 12 pages count as 12.
  if (base::trim_unicode_white_space(text).empty()) return page_count;
  auto pages = print::parse_page_ranges(page_count, text, {}, print::PageSubset::All, false);
  if (!pages) return std::unexpected(pages.error().fmt());
  if (pages->empty()) return std::unexpected(std::string(ui::tr("No pages selected")));
  return pages->size();
}

}  // namespace

PageSelection CombineEntry::selected_pages() const {
  // The page count is part of the key as well, so that no answer outlives the count it was made for.
  if (pages_cache.text != pages_text || pages_cache.page_count != page_count) {
    pages_cache = {
        .text = pages_text, .page_count = page_count, .result = count_selected_pages(pages_text, page_count)};
  }
  return pages_cache.result;
}

int CombineEntry::attention_rank() const {
  // Tested before the warnings, so a row with both a warning and a bad page text ranks 0.
  if (problem || !selected_pages()) return 0;
  return warnings.empty() ? 2 : 1;
}

// The pointer leads into the row vector, so adding, removing or reordering rows makes it stale;
// keep the id instead.
CombineEntry* CombineList::find(std::uint64_t id) {
  const auto it = std::ranges::find(entries_, id, &CombineEntry::id);
  return it == entries_.end() ? nullptr : &*it;
}

CombineSnapshot CombineList::snapshot() const {
  return {entries_, selection_, sort_};
}

// The anchor and cursor are not in a snapshot and keep their ids; `position_of` gives nullopt for
// one that no longer names a row.
void CombineList::restore(CombineSnapshot snapshot) {
  entries_ = std::move(snapshot.entries);
  selection_ = std::move(snapshot.selection);
  sort_ = snapshot.sort;
}

void CombineList::push_undo(CombineSnapshot state) {
  undo_.push_back(std::move(state));
  // The 101st state pushes out the oldest.
  if (undo_.size() > kUndoLimit) undo_.erase(undo_.begin());
  redo_.clear();
}

void CombineList::end_edit() {
  if (!pending_) return;
  // The held state is taken out, so of several calls after one `begin_edit` only the first adds a
  // step.
  push_undo(*std::exchange(pending_, std::nullopt));
}

void CombineList::record_undo() {
  push_undo(snapshot());
  // A state held since `begin_edit` is older than the one just stored; pushing it later would put
  // the history out of order.
  pending_.reset();
}

std::optional<std::size_t> CombineList::position_of(std::optional<std::uint64_t> id) const {
  if (!id) return std::nullopt;
  const auto it = std::ranges::find(entries_, *id, &CombineEntry::id);
  if (it == entries_.end()) return std::nullopt;
  return static_cast<std::size_t>(it - entries_.begin());
}

void CombineList::append(std::vector<CombineEntry> rows) {
  if (rows.empty()) return;
  record_undo();
  for (CombineEntry& row : rows) {
    // Undo does not turn the counter back, so a new row never takes the id of one that a saved
    // state still holds.
    row.id = next_id_++;
    entries_.push_back(std::move(row));
  }
  // Calls `sort_by`, which records nothing, so adding and sorting stay one undo step.
  if (sort_) sort_by(sort_->column, sort_->ascending);
}

void CombineList::sort_by(CombineColumn column, bool ascending) {
  struct Keyed {
    CombineSortKeys keys;
    std::size_t index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const CombineEntry& e = entries_[i];
    keyed.push_back({{e.name, e.page_count, e.document.size(), e.modified, e.attention_rank()}, i});
  }
  // Only keys and indices are sorted: sizes 30, 10, 20 ascending give indices 1, 2, 0. Rows with
  // equal keys keep their order. The rows are moved afterwards, each once.
  std::ranges::stable_sort(
      keyed, [&](const Keyed& a, const Keyed& b) { return combine_row_less(column, ascending, a.keys, b.keys); });
  std::vector<CombineEntry> sorted;
  sorted.reserve(entries_.size());
  for (const Keyed& k : keyed) sorted.push_back(std::move(entries_[k.index]));
  entries_ = std::move(sorted);
  sort_ = CombineSort{column, ascending};
}

void CombineList::sort_by_header(CombineColumn column) {
  // Descending only if the list is now sorted ascending by this column; another column, a
  // descending sort or no sort gives ascending.
  const bool ascending = sort_ != CombineSort{column, true};
  record_undo();
  sort_by(column, ascending);
}

void CombineList::select_range(std::size_t from, std::size_t to) {
  // Both ends count, in either order: 4 to 2 selects 2, 3 and 4. Both must be valid positions.
  for (std::size_t p = std::min(from, to); p <= std::max(from, to); ++p) selection_.insert(entries_[p].id);
}

void CombineList::select_row(std::size_t position, bool extend, bool toggle) {
  if (position >= entries_.size()) return;
  const std::uint64_t id = entries_[position].id;
  if (extend) {
    // The anchor stays put while extending: from anchor 2, a click on 5 selects 2 to 5, and then
    // one on 3 selects 2 to 3. With `toggle` as well, the earlier selection is kept.
    const std::size_t from = position_of(anchor_).value_or(position);
    if (!toggle) selection_.clear();
    select_range(from, position);
    cursor_ = id;
  } else if (toggle) {
    if (!selection_.erase(id)) selection_.insert(id);
    anchor_ = cursor_ = id;
  } else {
    selection_ = {id};
    anchor_ = cursor_ = id;
  }
}

void CombineList::select_all() {
  selection_.clear();
  for (const CombineEntry& e : entries_) selection_.insert(e.id);
}

void CombineList::move_cursor(CursorStep step, bool extend) {
  if (entries_.empty()) return;
  const std::size_t last = entries_.size() - 1;
  // Without a cursor, Down starts at the first row and Up at the last; otherwise the step stops at
  // either end.
  std::size_t position = step == CursorStep::Down ? 0 : last;
  if (const auto at = position_of(cursor_)) {
    position = step == CursorStep::Down ? std::min(*at + 1, last) : (*at == 0 ? 0 : *at - 1);
  }
  const std::uint64_t id = entries_[position].id;
  if (extend) {
    const std::size_t from = position_of(anchor_).value_or(position);
    selection_.clear();
    select_range(from, position);
    cursor_ = id;
  } else {
    selection_ = {id};
    anchor_ = cursor_ = id;
  }
}

void CombineList::move_selected_up() {
  auto selected = [&](std::size_t i) { return selection_.contains(entries_[i].id); };
  // Rows can move only if an unselected row lies somewhere above a selected one; checking first
  // avoids an undo step for no change.
  bool movable = false;
  for (std::size_t i = 1; i < entries_.size() && !movable; ++i) {
    if (!selected(i)) continue;
    for (std::size_t above = 0; above < i && !movable; ++above) movable = !selected(above);
  }
  if (!movable) return;
  record_undo();
  // Top to bottom, so a block moves together: with B and C selected, A B C becomes B A C, then B C
  // A.
  for (std::size_t i = 1; i < entries_.size(); ++i) {
    if (selected(i) && !selected(i - 1)) std::swap(entries_[i], entries_[i - 1]);
  }
  sort_.reset();
}

void CombineList::move_selected_down() {
  auto selected = [&](std::size_t i) { return selection_.contains(entries_[i].id); };
  bool movable = false;
  for (std::size_t i = 0; i + 1 < entries_.size() && !movable; ++i) {
    if (!selected(i)) continue;
    for (std::size_t below = i + 1; below < entries_.size() && !movable; ++below) movable = !selected(below);
  }
  if (!movable) return;
  record_undo();
  // Bottom to top for the same reason, starting at the last row but one. A movable row implies at
  // least two rows.
  for (std::size_t i = entries_.size() - 1; i-- > 0;) {
    if (selected(i) && !selected(i + 1)) std::swap(entries_[i], entries_[i + 1]);
  }
  sort_.reset();
}

void CombineList::remove_selected() {
  const auto first = std::ranges::find_if(entries_, [&](const CombineEntry& e) { return selection_.contains(e.id); });
  if (first == entries_.end()) return;
  const auto k = static_cast<std::size_t>(first - entries_.begin());
  record_undo();
  std::erase_if(entries_, [&](const CombineEntry& e) { return selection_.contains(e.id); });
  selection_.clear();
  if (entries_.empty()) {
    anchor_.reset();
    cursor_.reset();
    return;
  }
  // No row above `k` was removed, so `k` now holds the first row left after it: removing rows 1
  // and 2 of five selects the old row 3. If none is left below, the new last row is taken.
  const std::uint64_t id = entries_[std::min(k, entries_.size() - 1)].id;
  selection_ = {id};
  anchor_ = cursor_ = id;
}

void CombineList::move_rows(std::size_t dragged, std::size_t target) {
  if (dragged >= entries_.size() || target >= entries_.size()) return;
  const std::uint64_t dragged_id = entries_[dragged].id;
  const std::set<std::uint64_t> moving =
      selection_.contains(dragged_id) ? selection_ : std::set<std::uint64_t>{dragged_id};
  const std::uint64_t target_id = entries_[target].id;
  // A drop onto one of the moving rows does nothing; past this point the target is certain to be
  // in `rest`.
  if (moving.contains(target_id)) return;
  record_undo();
  std::vector<CombineEntry> moved;
  std::vector<CombineEntry> rest;
  for (CombineEntry& e : entries_) (moving.contains(e.id) ? moved : rest).push_back(std::move(e));
  const auto p = static_cast<std::size_t>(std::ranges::find(rest, target_id, &CombineEntry::id) - rest.begin());
  // In A B C D, dragging A onto C leaves B C D with `p` 1, so A goes in at 2: B C A D. Dragging D
  // onto B inserts at 1: A D B C.
  const std::size_t at = dragged < target ? p + 1 : p;
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(moved.begin()),
              std::make_move_iterator(moved.end()));
  entries_ = std::move(rest);
  selection_ = moving;
  sort_.reset();
}

bool CombineList::undo_redo(bool redo) {
  // The popup's rows stay the rows it was opened for.
  if (unlock_request) return false;
  std::vector<CombineSnapshot>& source = redo ? redo_ : undo_;
  std::vector<CombineSnapshot>& destination = redo ? undo_ : redo_;
  // With nothing to step to, an edit in progress keeps its starting point.
  if (source.empty()) return false;
  // Pushed directly, since `push_undo` would clear the redo history being stepped through.
  destination.push_back(snapshot());
  restore(std::move(source.back()));
  source.pop_back();
  pending_.reset();
  return true;
}

void CombineList::prune_selection() {
  std::erase_if(selection_, [&](std::uint64_t id) { return find(id) == nullptr; });
}

}  // namespace quirelet::gui
