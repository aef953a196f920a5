#pragma once
// Committing what is filled in on the page: the edits waiting in a document's queue, in the
// order they were made, and the value still being typed into a field.
#include <cstdint>
#include <functional>

#include "forms/form_page_state.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

class AreaContext;
class ScriptsArea;

// Carries out one waiting edit; false when it failed (the failure is already reported).
using FormEditRunner = std::function<bool(const engine::EditOperation&)>;

// Queues an edit behind those waiting; a field's fill replaces the fill of that field still
// waiting, so only the field's newest value is written.
void queue_form_edit(FormPageDocument& doc, engine::EditOperation op);

// Closes the editor of the value being typed and queues the fill it makes, if any, behind the
// edits already waiting (replacing a waiting fill of the same field): a check box ticked in the
// same frame stays ticked. The value is kept as the last one committed until the queue is applied.
void commit_field_entry(FormPageDocument& doc);

// Applies the waiting edits in order and empties the queue; false at the first that fails,
// when the ones after it are dropped. When the fill refused is the last value committed, its
// editor opens again with what was typed.
bool apply_pending_form_edits(FormPageDocument& doc, const FormEditRunner& run);

// Commits the value being typed, after the edits waiting before it, and closes its editor. A
// value that cannot be committed is not lost: its editor opens again with what was typed, and
// the answer is false.
bool commit_typed_value(FormPageDocument& doc, const FormEditRunner& run);

// The window's way of carrying out the edits of `document`: a pressed button's JavaScript waits
// in the queue behind the entries typed before the press and runs in the script host, which
// applies what it changed as one step; every other edit is applied as it is.
[[nodiscard]] FormEditRunner form_edit_runner(AreaContext& app, ScriptsArea& scripts, std::uint64_t document);

}  // namespace quirelet::gui
