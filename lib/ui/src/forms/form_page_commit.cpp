#include "forms/form_page_commit.hpp"

#include <utility>
#include <vector>

#include "forms/form_page_logic.hpp"

namespace quirelet::gui {

bool apply_pending_form_edits(FormPageDocument& doc, const FormEditRunner& run) {
  const std::vector<engine::EditOperation> pending = std::exchange(doc.pending, {});
  for (const engine::EditOperation& op : pending) {
    if (!run(op)) return false;
  }
  return true;
}

bool commit_typed_value(FormPageDocument& doc, const FormEditRunner& run) {
  std::optional<FieldEntry> typed = std::exchange(doc.entry, std::nullopt);
  const auto op = typed ? field_entry_operation(*typed, doc.fields) : std::nullopt;
  if (op) doc.pending.push_back(*op);
  if (apply_pending_form_edits(doc, run)) return true;
  if (op) {
    typed->focus_request = true;
    typed->had_focus = false;
    doc.entry = std::move(typed);
  }
  return false;
}

}  // namespace quirelet::gui
