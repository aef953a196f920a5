#pragma once
// The files gathered on the combine screen: the rows in combine order, the selection named by
// row ids, the column the rows were last sorted by, and the history of list edits (every edit
// stores the whole list first; at most 100 steps back).
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "combine/combine_order.hpp"
#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::gui {

// Which password a row still needs before it can be combined.
enum class CombineLock : std::uint8_t { OpenPassword, PermissionsPassword, None };

// What a row contributes: the number of pages its page text selects, or why the text is wrong.
using PageSelection = std::expected<std::uint64_t, std::string>;

// The last page text a row's range was worked out for, with the page count it was checked
// against, and the answer, so that a row drawn every frame parses its text only when it changed.
struct CombineRangeCache {
  std::optional<std::string> text;
  std::uint64_t page_count = 0;
  PageSelection result{0};
};

struct CombineFileStatus;

struct CombineEntry {
  std::string name;
  std::string pages_text;
  std::vector<std::string> warnings;
  std::optional<std::string> problem;
  std::optional<std::string> password;
  std::optional<std::string> note;
  base::SharedBytes document;
  std::uint64_t id = 0;
  std::uint64_t page_count = 0;
  // The file's last change as a Windows file time, when known.
  std::optional<FileTime> modified;
  CombineLock lock = CombineLock::None;
  mutable CombineRangeCache pages_cache;

  // The number of pages the row's page text names, or why the text is wrong.
  [[nodiscard]] PageSelection selected_pages() const;
  // 0 needs attention (a problem or a bad page text), 1 has warnings, 2 is clean.
  [[nodiscard]] int attention_rank() const;
  // Takes the outcome of opening the file (with `password`, when one unlocked it): its pages,
  // problem, lock and warnings, the row's own note first.
  void apply_status(CombineFileStatus status, std::optional<std::string> password);
};

struct CombineSort {
  CombineColumn column = CombineColumn::Name;
  bool ascending = true;
  friend bool operator==(const CombineSort&, const CombineSort&) = default;
};

// One saved state of the list for its undo and redo (the live list with its histories is CombineList).
struct CombineSnapshot {
  std::vector<CombineEntry> entries;
  std::set<std::uint64_t> selection;
  std::optional<CombineSort> sort;
};

enum class CursorStep : std::uint8_t { Down, Up };

// The unlock popup: the rows it works on and what was typed. The password lives only here.
struct UnlockRequest {
  std::vector<std::uint64_t> ids;
  std::string password;
  std::optional<std::string> error;
  // The popup's top-left corner on the screen, next to the control that opened it.
  std::array<float, 2> position{};
  bool show_password = false;
  bool focus_done = false;
};

class CombineList {
 public:
  static constexpr std::size_t kUndoLimit = 100;

  [[nodiscard]] const std::vector<CombineEntry>& entries() const noexcept { return entries_; }
  [[nodiscard]] std::vector<CombineEntry>& entries() noexcept { return entries_; }
  [[nodiscard]] const std::set<std::uint64_t>& selection() const noexcept { return selection_; }
  [[nodiscard]] const std::optional<CombineSort>& sort() const noexcept { return sort_; }
  [[nodiscard]] bool can_undo() const noexcept { return !undo_.empty(); }
  [[nodiscard]] bool can_redo() const noexcept { return !redo_.empty(); }
  [[nodiscard]] CombineEntry* find(std::uint64_t id);

  // The rows, the selection and the sort as they stand, for undo.
  [[nodiscard]] CombineSnapshot snapshot() const;
  // Puts a state on top of the undo history (at most 100 are kept); the redo history goes.
  void push_undo(CombineSnapshot state);
  // Stores the list as it stands as one undo step (the redo history goes).
  void record_undo();
  // Adds rows at the end (one undo step), handing out ids; a sorted list sorts them in.
  void append(std::vector<CombineEntry> rows);
  void sort_by(CombineColumn column, bool ascending);
  // A header click: ascending, or the other way round on a second click of the same column.
  void sort_by_header(CombineColumn column);
  void select_row(std::size_t position, bool extend, bool toggle);
  void select_all();
  void move_cursor(CursorStep step, bool extend);
  void move_selected_up();
  void move_selected_down();
  void remove_selected();
  // A row dropped on another: the dragged row (or the selection it belongs to) lands after the
  // target when dragged down and before it when dragged up.
  void move_rows(std::size_t dragged, std::size_t target);
  // One step back (undo) or forward (redo); false when there was nothing to step to.
  bool undo_redo(bool redo);
  // A Pages field gained the focus, and its text changed: one undo step per focused edit, holding
  // the list from before the focus.
  void begin_edit() { pending_ = snapshot(); }
  void end_edit();
  // Drops the selection's ids that no longer name a row.
  void prune_selection();
  void reset() { *this = CombineList(); }

  // The combine tab exists, and it is the tab on show.
  bool open = false;
  bool active = false;
  // The open unlock popup, at most one; undo and redo of the list wait while it is open.
  std::optional<UnlockRequest> unlock_request;

 private:
  void restore(CombineSnapshot snapshot);
  [[nodiscard]] std::optional<std::size_t> position_of(std::optional<std::uint64_t> id) const;
  void select_range(std::size_t from, std::size_t to);

  std::vector<CombineEntry> entries_;
  std::set<std::uint64_t> selection_;
  std::optional<std::uint64_t> anchor_;
  std::optional<std::uint64_t> cursor_;
  std::optional<CombineSort> sort_;
  std::vector<CombineSnapshot> undo_;
  std::vector<CombineSnapshot> redo_;
  std::optional<CombineSnapshot> pending_;
  std::uint64_t next_id_ = 0;
};

}  // namespace quirelet::gui
