// action_list, action_run: the action wizard's built-in actions and step kinds, and running an
// action over a list of files, each in an engine of its own, into an output folder.
#include <string>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/action_steps.hpp"

namespace quirelet::automation {
namespace {

// Compares byte by byte after folding only A to Z, so "Flatten" equals "FLATTEN" while accented
// letters must match exactly. The size test comes first because std::equal is given no end for b
// and would read past a shorter one.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Builds two lists: the built-in actions with their steps, and the step kinds a caller may use to
// compose an action. The "step" ids given here are the ones chosen_action looks up.
ToolResult handle_action_list(ToolSession&, const Json&) {
  Json actions = Json::array();
  for (const engine::ActionPreset& preset : engine::builtin_action_presets()) {
    Json steps = Json::array();
    for (const engine::ActionStep& step : preset.steps) {
      // A step that takes no text reports a null "arg", which keeps it distinct from a step whose
      // text is merely empty.
      steps.push_back({{"arg", engine::action_step_takes_text(step.kind) ? Json(step.text) : Json()},
                       {"step", engine::action_step_id(step.kind)}});
    }
    actions.push_back({{"description", preset.description}, {"name", preset.name}, {"steps", std::move(steps)}});
  }
  Json kinds = Json::array();
  for (const engine::ActionStep& step : engine::default_action_steps()) {
    kinds.push_back({{"label", engine::action_step_label(step.kind)},
                     {"step", engine::action_step_id(step.kind)},
                     {"takes_arg", engine::action_step_takes_text(step.kind)}});
  }
  return ToolOutputs{Json{{"actions", std::move(actions)}, {"steps", std::move(kinds)}}};
}

// Picks the action to run. A non-null "action" wins and "steps" is then not looked at; a null
// "action" counts as absent. Any bad element in "steps" rejects the whole request, so no file is
// touched by a partly understood action.
ArgResult<engine::ActionPreset> chosen_action(const Json& args) {
  if (const Json* action = find_arg(args, "action"); action != nullptr && !action->is_null()) {
    if (!action->is_string()) return std::unexpected(ToolError::invalid_argument("action must be a string"));
    const std::string name = action->get<std::string>();
    for (engine::ActionPreset& preset : engine::builtin_action_presets()) {
      if (equal_ignoring_ascii_case(preset.name, name)) return std::move(preset);
    }
    return std::unexpected(ToolError::invalid_argument("no built-in action " + name));
  }
  const Json* steps = find_arg(args, "steps");
  if (steps == nullptr || !steps->is_array())
    return std::unexpected(ToolError::invalid_argument("give action or steps"));
  // "Custom" is the name action_run reports back for a list of steps. An empty "steps" array is
  // accepted and gives an action that opens each file and saves it with no step run.
  engine::ActionPreset custom{"Custom", "", {}, false};
  for (const Json& element : *steps) {
    std::string id;
    std::string text;
    // An element that is not an object, or whose "step" is not a string, leaves id empty and goes
    // through the same lookup. An "arg" that is not a string is ignored.
    if (element.is_object()) {
      if (const auto found = element.find("step"); found != element.end() && found->is_string())
        id = found->get<std::string>();
      if (const auto found = element.find("arg"); found != element.end() && found->is_string())
        text = found->get<std::string>();
    }
    // text is moved but id is not, since the error message below still needs it.
    auto step = engine::action_step_from_id(id, std::move(text));
    if (!step) return std::unexpected(ToolError::invalid_argument("unknown step " + id));
    custom.steps.push_back(std::move(*step));
  }
  return custom;
}

// What one file yields when every step succeeded: the bytes to write and the messages the steps
// logged, in step order.
struct FileOutcome {
  base::SharedBytes bytes;
  std::vector<std::string> log;
};

// Runs the action on one file and returns the result in memory; action_run does the writing.
// Errors are plain text because they go into that file's entry in the reply. The session serves
// only to resolve the path: the document lives in a local engine that is gone when this returns.
std::expected<FileOutcome, std::string> run_on_file(ToolSession& session, std::string_view given,
                                                    const std::string& name, const engine::ActionPreset& action) {
  const auto path = resolve_tool_path(session, given, false);
  if (!path) return std::unexpected(path.error().text());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error().text());
  engine::Engine engine;
  auto id = open_in_engine_guarded(engine, name, *path, std::move(*bytes), std::nullopt);
  if (!id) return std::unexpected(id.error().describe());
  // A document that can't be edited is turned away before any step runs, with the engine's own
  // reason as the error.
  if (const auto& reason = engine.find(*id)->read_only_reason) return std::unexpected(*reason);
  FileOutcome outcome;
  // The id of the document the next step works on. A step may hand back another id, and the later
  // steps and the save then follow it: if the second step returns 7, the third runs on 7 and 7 is
  // what gets saved.
  std::uint64_t current = *id;
  for (const engine::ActionStep& step : action.steps) {
    const auto ran = engine::run_action_step(engine, current, step, outcome.log);
    if (!ran) {
      // The first failing step ends this file. Its label goes in front of the error, and the log
      // gathered so far is dropped.
      return std::unexpected(std::string(engine::action_step_label(step.kind)) + ": " + ran.error().describe());
    }
    if (*ran) current = **ran;
  }
  const engine::DocumentSession* document = engine.find(current);
  if (document == nullptr) return std::unexpected(std::string("the document was lost"));
  // Signed now, or when it was opened (a step may have taken the signed page away): only an
  // update keeps the signed revisions.
  const bool signed_fields = !document->features.signatures->empty() ||
                             (document->document && engine::document_is_signed(*document->document));
  auto written = signed_fields ? engine.document_bytes(current) : engine.save_rewritten(current);
  if (!written) return std::unexpected(written.error().describe());
  outcome.bytes = std::move(*written);
  return outcome;
}

// Checks the action, folder and paths before opening any file, then takes the files one at a time.
// A file that fails gets an "error" entry and the loop goes on; a result that can't be written
// ends the call with that error.
ArgResult<Json> action_run(ToolSession& session, const Json& args) {
  const auto action = chosen_action(args);
  if (!action) return std::unexpected(action.error());
  const auto folder_text = require_str_arg(args, "folder");
  if (!folder_text) return std::unexpected(folder_text.error());
  const auto folder = prepare_output_folder(session, *folder_text, FolderFailure::ErrorTextOnly);
  if (!folder) return std::unexpected(folder.error());
  const auto paths = require_str_list_arg(args, "paths");
  if (!paths) return std::unexpected(paths.error());
  Json files = Json::array();
  // One instance serves the whole loop, because two inputs from different folders can share a file
  // name.
  BatchOutputNames outputs;
  for (const std::string_view given : *paths) {
    const std::filesystem::path as_given(given);
    // A path such as "in/" has no last component, so a fixed name stands in.
    const std::string name = as_given.has_filename() ? convert_path_to_text(as_given.filename()) : "document.pdf";
    const auto outcome = run_on_file(session, given, name, *action);
    if (!outcome) {
      files.push_back({{"error", outcome.error()}, {"path", given}});
      continue;
    }
    // The output name is taken only after the file has succeeded, so a failed input uses none up.
    const std::filesystem::path target = outputs.next(*folder, name);
    if (auto written = atomic_write(target, outcome->bytes.span()); !written) return std::unexpected(written.error());
    files.push_back({{"log", outcome->log}, {"output", convert_path_to_text(target)}, {"path", given}});
  }
  return Json{{"action", action->name}, {"files", std::move(files)}};
}

ToolResult handle_action_run(ToolSession& session, const Json& args) {
  return json_output(action_run(session, args));
}

}  // namespace

std::span<const HandlerRow> action_handler_rows() {
  // Static storage keeps the rows alive for the returned span.
  static constexpr HandlerRow kRows[] = {
      {"action_list", handle_action_list},
      {"action_run", handle_action_run},
  };
  return kRows;
}

}  // namespace quirelet::automation
