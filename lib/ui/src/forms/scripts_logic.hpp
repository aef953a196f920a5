#pragma once
// What the window does with document JavaScript, decided without drawing: the console's echo
// and result lines, the plan for carrying out what a script asked of the window, and the edits
// the Document JavaScripts dialog builds from its fields.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/script_effects.hpp"
#include "quirelet/forms/script_storage.hpp"
#include "quirelet/js/script_records.hpp"

namespace quirelet::gui {

// The transcript line that echoes a console input ("> " and the trimmed text); none when the
// input is only white space, which runs nothing.
[[nodiscard]] std::optional<std::string> console_echo(std::string_view input);

// What a finished run adds after its effects: the script's error, else the value it evaluated
// to; nothing when it has neither.
[[nodiscard]] std::optional<std::string> console_result_line(const js::ScriptOutcome& outcome);

// The effects a console run hands on: its alerts, console lines and requests, and no errors (a
// console run shows its own error after the effects). A button run hands its error on as well.
[[nodiscard]] engine::PendingScriptEffects effects_of_run(const js::ScriptOutcome& outcome, bool with_error);

namespace script_action {
struct Print {
  friend bool operator==(const Print&, const Print&) = default;
};
struct GoToPage {
  std::uint64_t page = 0;
  friend bool operator==(const GoToPage&, const GoToPage&) = default;
};
struct OpenAddress {
  std::string address;
  friend bool operator==(const OpenAddress&, const OpenAddress&) = default;
};
struct SaveAs {
  friend bool operator==(const SaveAs&, const SaveAs&) = default;
};
// A status notice shown in its turn among the other requests (a submission's).
struct Notice {
  std::string text;
  friend bool operator==(const Notice&, const Notice&) = default;
};
}  // namespace script_action
using ScriptAction = std::variant<script_action::Print, script_action::GoToPage, script_action::OpenAddress,
                                  script_action::SaveAs, script_action::Notice>;

struct ScriptEffectPlan {
  // Appended to the console transcript, in this order.
  std::vector<std::string> log;
  // Carried out in order on the window.
  std::vector<ScriptAction> actions;
  // The status notice the run leaves after its actions: the last alert's; an empty text clears
  // the notice.
  std::optional<std::string> notice;
  friend bool operator==(const ScriptEffectPlan&, const ScriptEffectPlan&) = default;
};

// How the window answers what a script asked: console lines and errors go to the transcript,
// the requests the window knows become actions (the rest are dropped), a submission only says
// that nothing is sent, and the last alert becomes the notice.
[[nodiscard]] ScriptEffectPlan plan_script_effects(const engine::PendingScriptEffects& effects);

// The notice for a script that asked to submit the form to `address`.
[[nodiscard]] std::string submit_notice(std::string_view address);

// "Save" of the Document JavaScripts dialog: stores `source` under the trimmed name; none for a
// blank name.
[[nodiscard]] std::optional<engine::EditOperation> save_document_script(std::string_view name,
                                                                        const std::string& source);
// "Delete": removes the script whose name is exactly the trimmed name; none when no listed
// script has that name.
[[nodiscard]] std::optional<engine::EditOperation> delete_document_script(
    std::string_view name, std::span<const forms::DocumentScript> listed);

}  // namespace quirelet::gui
