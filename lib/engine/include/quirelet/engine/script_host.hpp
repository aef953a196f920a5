#pragma once
// The document as field, button and console scripts see it, and the glue that runs them: the
// session script host that the forms code has run field scripts through, and the console or
// button run that turns what a script changed into one undoable edit.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/engine_error.hpp"
#include "quirelet/engine/script_effects.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/script_runner.hpp"
#include "quirelet/js/script_records.hpp"

namespace quirelet::engine {

class Engine;

// What document-level and field scripts read about a document: the record the script engine
// takes (file name, string entries of /Info, page count, current page 0), the sources of the
// document-level scripts and a private copy of the document.
struct ScriptDocumentInfo {
  js::ScriptDocumentInfo info;
  std::vector<std::string> document_scripts;
  cos::CosDocument document;
};

// Gathers that record from `document` under `file_name`. Never fails: a missing or unreadable
// /Info gives no entries.
[[nodiscard]] ScriptDocumentInfo gather_script_document_info(const cos::CosDocument& document, std::string file_name);

// The snapshot scripts read, and the collector of what field scripts asked for in one edit.
class SessionScriptHost final : public forms::FormScriptRunner {
 public:
  explicit SessionScriptHost(ScriptDocumentInfo gathered);

  [[nodiscard]] forms::FieldScriptOutcome run(forms::FieldEventKind event, std::string_view script,
                                              const forms::FormField& field, std::string_view value,
                                              std::span<const forms::FormField> fields) override;

  // The record the script engine takes, made from the snapshot.
  [[nodiscard]] js::ScriptDocumentInfo document_info() const;
  [[nodiscard]] PendingScriptEffects take_effects() { return std::exchange(effects, {}); }

  std::string document_name;  // documentFileName
  std::vector<std::pair<std::string, std::string>> info_entries;
  std::uint64_t page_count = 0;
  std::uint64_t current_page = 0;
  std::vector<std::string> document_scripts;
  PendingScriptEffects effects;
  cos::CosDocument document;
};

// One field as the scripting host sees it, and one field a run changed: the host's record and the
// forms code's change record, under the names the engine's exchange with the host gives them.
using ScriptFieldRecord = js::ScriptField;
using ScriptFieldChange = forms::FieldChange;

// The record of one field as scripts see it; widget flags are read through the document.
[[nodiscard]] ScriptFieldRecord build_script_field(const cos::CosDocument& document, const forms::FormField& field);
// The change one returned record makes: none when no handed-out record has its name or nothing
// compared differs.
[[nodiscard]] std::optional<ScriptFieldChange> next_script_field_change(std::span<const ScriptFieldRecord> before,
                                                                        const ScriptFieldRecord& returned);
// What differs between the records handed to a run and those it gave back, matched by name, in
// the order of the returned records.
[[nodiscard]] std::vector<ScriptFieldChange> collect_script_fields(std::span<const ScriptFieldRecord> before,
                                                                   std::span<const ScriptFieldRecord> after);
// The string entries of an information dictionary as (key, text) pairs in order; values of other
// kinds are left out.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> script_info_entries(const cos::CosDocument& document,
                                                                                   const cos::CosDictionary& info);
// Appends the names of the fields `operation` fills (members of batches included, in order) to
// `names`, and sets `clears_form` when it clears the form.
void collect_filled_fields(const EditOperation& operation, std::vector<std::string>& names, bool& clears_form);
// Gives the push buttons without an action whose field or widget dictionary carries the XFA layout's
// click mark the XFA click action, so that pressing one runs its click script. A rebuilt field
// list has lost the marks and is marked again.
void mark_xfa_click_buttons(const cos::CosDocument& document, std::vector<forms::FormField>& fields);

// Runs a console script (no field) or a push button's Mouse Up script against an open document
// and applies what it changed as one undo step "Run JavaScript". A button that a laid-out XFA
// form gives a click script of its own runs that script instead, and the given text is ignored.
// The outcome carries the script's own failure; the error is the engine's refusal.
[[nodiscard]] std::expected<JavaScriptOutcome, EngineError> run_document_javascript(
    Engine& engine, std::uint64_t id, std::string_view script, const std::optional<std::string>& field);
// Moves out what field scripts of earlier edits left for the window program.
[[nodiscard]] PendingScriptEffects take_script_effects(Engine& engine, std::uint64_t id);

}  // namespace quirelet::engine
