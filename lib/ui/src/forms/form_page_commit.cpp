#include "forms/form_page_commit.hpp"

#include <utility>
#include <vector>

#include "forms/form_page_logic.hpp"

namespace quirelet::gui {

namespace {

// Puts a refused value back into its editor, with the keyboard focus, as it was typed.
void reopen(FormPageDocument& doc, FieldEntry entry) {
  entry.focus_request = true;
  entry.had_focus = false;
  doc.field_edit = std::move(entry);
}

}  // namespace

void queue_form_edit(FormPageDocument& doc, engine::EditOperation op) {
  // The newer value of a field stands in for the one still waiting; the other edits of the
  // queue stay, as a box ticked in the same frame is an edit of its own that must not be lost.
  if (const auto* fill = op.get_if<engine::EditOperation::FillField>()) {
    std::erase_if(doc.deferred_operations, [&](const engine::EditOperation& queued) {
      const auto* waiting = queued.get_if<engine::EditOperation::FillField>();
      return waiting != nullptr && waiting->name == fill->name;
    });
  }
  doc.deferred_operations.push_back(std::move(op));
}

void commit_field_entry(FormPageDocument& doc) {
  std::optional<FieldEntry> typed = std::exchange(doc.field_edit, std::nullopt);
  if (!typed) return;
  auto op = field_value_edit(*typed, doc.fields);
  if (!op) return;
  queue_form_edit(doc, std::move(*op));
  doc.deferred_field_edit = std::move(typed);
}

bool apply_pending_form_edits(FormPageDocument& doc, const FormEditRunner& run) {
  const std::vector<engine::EditOperation> pending = std::exchange(doc.deferred_operations, {});
  std::optional<FieldEntry> committed = std::exchange(doc.deferred_field_edit, std::nullopt);
  for (const engine::EditOperation& op : pending) {
    if (run(op)) continue;
    const auto* fill = op.get_if<engine::EditOperation::FillField>();
    if (fill != nullptr && committed && committed->name == fill->name && !doc.field_edit)
      reopen(doc, std::move(*committed));
    return false;
  }
  return true;
}

bool commit_typed_value(FormPageDocument& doc, const FormEditRunner& run) {
  // The value as typed is kept aside first, so a refused fill puts it back into its editor.
  const std::optional<FieldEntry> kept = doc.field_edit ? std::optional(doc.field_edit->clone()) : std::nullopt;
  const auto op = kept ? field_value_edit(*kept, doc.fields) : std::nullopt;
  doc.field_edit.reset();
  if (op) queue_form_edit(doc, *op);
  if (apply_pending_form_edits(doc, run)) return true;
  if (op) reopen(doc, *kept);
  return false;
}

}  // namespace quirelet::gui
