#pragma once
// Deleting and duplicating fields chosen in form preparation: the edit that deletes the selected
// fields, and the Duplicate Field dialog's choice of pages.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "page_view/view_state.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// The edit deleting every field the selection names, each once, the leading field first: none
// without a leading field, the engine's own delete for one field, otherwise one batch
// "Delete {n} fields". Takes the selection: both parts are left empty.
[[nodiscard]] std::optional<engine::EditOperation> take_field_selection(std::optional<FieldWidgetRef>& primary,
                                                                        std::vector<FieldWidgetRef>& extra);

// The Duplicate Field dialog's choices, kept for the run.
struct DuplicateFieldForm {
  std::optional<std::string> duplicate_field_name;  // the field being copied; none closes the dialog
  std::uint64_t duplicate_from_page = 1;            // 1-based
  std::uint64_t duplicate_to_page = 1;              // 1-based, inclusive
  bool duplicate_all_pages = true;

  // Ready for `name` on a document of `page_count` pages: every page chosen.
  void open_for(std::string name, std::uint64_t page_count);
  // The 0-based pages the copies go to.
  [[nodiscard]] std::vector<std::uint64_t> pages(std::uint64_t page_count) const;
};

}  // namespace quirelet::gui
