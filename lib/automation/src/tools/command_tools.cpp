// The window program's commands without a window: command_list lists them with the tools that do
// their work, command_run and command_batch run them through those tools. Both runners go through
// dispatch_tool, so every rule of the target tool (argument checks, path confinement, history)
// holds unchanged.
#include <string>
#include <vector>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/catalogue/tool_catalog.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/automation/mcp/tool_search.hpp"
#include "quirelet/engine/command_table.hpp"

namespace quirelet::automation {
namespace {

// The refusal text in check_steps spells out 1000 as words of the message, so a new limit has to
// be changed there too.
constexpr std::size_t kMaxBatchSteps = 1000;

// The first catalogue entry that carries the command.
const ToolSpec* tool_for_command(std::string_view id) {
  // Entries without a command are passed over. When two tools carry the same command, catalogue
  // order decides which one both the listing and the runners use. A null result means the command
  // can be listed but not run.
  for (const ToolSpec& entry : shared_tool_catalog()) {
    if (entry.command && *entry.command == id) return &entry;
  }
  return nullptr;
}

// `doc` of command_list is optional, but when given it must name an open document.
std::expected<std::optional<std::uint64_t>, ToolError> optional_document(ToolSession& session, const Json& args) {
  const Json* doc = find_arg(args, "doc");
  // No document is a success with an empty value, and not an error: command availability and
  // titles are then asked for without an active document.
  if (doc == nullptr || doc->is_null()) return std::nullopt;
  if (!json_int(*doc)) return std::unexpected(ToolError::invalid_argument("doc must be an integer"));
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  return (*document)->id;
}

// Every key is written even when there is nothing to say, with null as its value. record_matches
// depends on that, because it reads id, label and menu with at(), which throws on a missing key.
Json command_record(const engine::Engine& engine, const engine::CommandSpec& command,
                    std::optional<std::uint64_t> active) {
  Json record = Json::object();
  record["enabled"] = engine.command_available(command, active);
  record["id"] = command.id;
  record["label"] = engine.command_title(command, active);
  record["menu"] = command.group ? Json(*command.group) : Json(nullptr);
  record["shortcut"] = command.shortcut ? Json(engine::format_shortcut_label(*command.shortcut)) : Json(nullptr);
  const ToolSpec* tool = tool_for_command(command.id);
  // The carrier gives only the name; the schema comes from a second lookup by that name. If the
  // second lookup finds nothing, the record still names the tool but its params are null.
  const ToolSpec* schema = tool == nullptr ? nullptr : find_tool_spec(tool->name);
  record["tool"] = tool == nullptr ? Json(nullptr) : Json(tool->name);
  record["params"] = schema == nullptr ? Json(nullptr) : schema->input_schema;
  return record;
}

// The filter is tested against each value as JSON text, so a missing menu reads "null" and every
// id carries its quotes.
bool record_matches(const Json& record, const std::string& filter) {
  // The filter must already be in lower case, as only the record side is lowered here. A filter of
  // "null" without quotes finds commands that have no menu, and a quoted id matches only an id
  // that is exactly that text.
  for (const char* key : {"id", "label", "menu"}) {
    if (unicode_lower(compact_json(record.at(key))).find(filter) != std::string::npos) return true;
  }
  return false;
}

std::expected<Json, ToolError> list_commands(ToolSession& session, const Json& args) {
  const auto active = optional_document(session, args);
  if (!active) return std::unexpected(active.error());
  // An empty filter means no filtering, whether it was left out, null or given as empty text. It
  // is lowered once here instead of once per record.
  std::string filter;
  if (const Json* given = find_arg(args, "filter"); given != nullptr && !given->is_null()) {
    if (!given->is_string()) return std::unexpected(ToolError::invalid_argument("filter must be a string"));
    filter = unicode_lower(given->get_ref<const std::string&>());
  }
  const auto enabled_only = get_bool_arg(args, "enabled_only");
  if (!enabled_only) return std::unexpected(enabled_only.error());

  // A record is built for every command in the table, and the two filters then work on finished
  // records, so enabled_only tests the same value that the caller would see. Table order is kept.
  std::vector<Json> records;
  records.reserve(engine::kCommandCount);
  for (const engine::CommandSpec& command : engine::command_table()) {
    records.push_back(command_record(session.engine, command, *active));
  }
  Json kept = Json::array();
  for (Json& record : records) {
    if (enabled_only->value_or(false) && !record["enabled"].get<bool>()) continue;
    if (!filter.empty() && !record_matches(record, filter)) continue;
    kept.push_back(std::move(record));
  }
  return Json{{"commands", std::move(kept)}};
}

// Adds the warnings of dropped parameters to the first JSON object output, after any warnings the
// tool gave itself, or as an output of their own when the tool answered no object.
void attach_warnings(ToolOutputs& outputs, std::vector<std::string> warnings) {
  // Only the first object is changed; later outputs stay as they are. With existing warnings ["a"]
  // and a new "b" the result is ["a", "b"].
  for (ToolOutput& output : outputs) {
    Json* object = std::get_if<Json>(&output);
    if (object == nullptr || !object->is_object()) continue;
    Json merged = Json::array();
    if (const auto existing = object->find("warnings"); existing != object->end()) {
      if (existing->is_array()) {
        for (Json& item : *existing) merged.push_back(std::move(item));
      } else {
        // A lone value that is not an array is kept as the first item, so the caller finds an
        // array under warnings either way.
        merged.push_back(std::move(*existing));
      }
      object->erase("warnings");
    }
    for (std::string& warning : warnings) merged.push_back(std::move(warning));
    (*object)["warnings"] = std::move(merged);
    return;
  }
  outputs.emplace_back(Json{{"warnings", std::move(warnings)}});
}

// Serves as the handler of command_run and as the body of each batch step. It turns a command id
// into a tool name, drops parameters the tool does not declare, and reports the dropped ones next
// to the tool's answer.
ToolResult run_registry_command(ToolSession& session, const Json& args) {
  const auto id = require_str_arg(args, "id");
  if (!id) return std::unexpected(id.error());
  const ToolSpec* carrier = tool_for_command(*id);
  if (carrier == nullptr) {
    return std::unexpected(
        ToolError::failure("command " + std::string(*id) + " has no headless tool; see command_list"));
  }
  const ToolSpec* tool = find_tool_spec(carrier->name);
  if (tool == nullptr) return std::unexpected(ToolError::failure("command tool is unavailable"));

  // Missing or null params run the tool with an empty object, leaving it to the tool to complain
  // about arguments it requires.
  Json params = Json::object();
  if (const Json* given = find_arg(args, "params"); given != nullptr && !given->is_null()) {
    if (!given->is_object()) return std::unexpected(ToolError::invalid_argument("params must be an object"));
    params = *given;
  }
  // A schema that is not an object yields end(), so the single test below covers both a wrong
  // schema and one without properties. That test must compare with end() before it dereferences
  // the iterator.
  const auto properties =
      tool->input_schema.is_object() ? tool->input_schema.find("properties") : tool->input_schema.end();
  if (properties == tool->input_schema.end() || !properties->is_object()) {
    return std::unexpected(ToolError::failure("tool has no parameter schema"));
  }
  // The accepted names are joined once, as in "box, doc, margins", and reused in every warning.
  std::string names;
  for (const auto& [name, schema] : properties->items()) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  std::vector<std::string> warnings;
  Json accepted = Json::object();
  // An unknown key does not stop the call. With doc declared and colr not, {"doc": 1, "colr": 2}
  // is dispatched as {"doc": 1} with one warning about colr.
  for (const auto& [key, value] : params.items()) {
    if (properties->contains(key)) {
      accepted[key] = value;
    } else {
      warnings.push_back("unknown param " + key + " for " + std::string(*id) + " (accepted: " + names + ")");
    }
  }
  auto outputs = dispatch_tool(session, tool->name, std::move(accepted));
  // When the tool fails, its error is returned alone and the warnings are lost, since only a
  // successful answer has outputs to attach them to.
  if (!outputs || warnings.empty()) return outputs;
  attach_warnings(*outputs, std::move(warnings));
  return outputs;
}

// One step of a batch, as command_run takes its arguments: a JSON object with `id` (the registry
// command id) and optional `params` (an object, or null).
using CommandBatchStep = Json;

// Every step is checked before the first one runs, so a malformed batch changes nothing.
std::expected<void, ToolError> check_steps(const Json& steps) {
  // Covers the shape of the steps only. An id that names no command, or one without a tool, passes
  // here and shows up later as the failure of that step.
  if (steps.size() > kMaxBatchSteps) {
    return std::unexpected(ToolError::invalid_argument("a batch has at most 1000 steps (" +
                                                       std::to_string(steps.size()) + " given); split it"));
  }
  for (const CommandBatchStep& step : steps) {
    // A step that is not an object cannot hold an id, so it gets the message for a missing one.
    // The test also has to precede find below, which is meant for objects.
    if (!step.is_object()) return std::unexpected(ToolError::invalid_argument("missing argument id"));
    if (const auto id = require_str_arg(step, "id"); !id) return std::unexpected(id.error());
    const auto params = step.find("params");
    if (params != step.end() && !params->is_null() && !params->is_object()) {
      return std::unexpected(ToolError::invalid_argument("step params must be an object"));
    }
  }
  return {};
}

// Failures in the argument checks fail the call, but a failing step becomes an entry in results.
// Steps that already ran are not undone when a later one fails.
std::expected<Json, ToolError> run_batch(ToolSession& session, const Json& args) {
  const Json* steps = find_arg(args, "steps");
  if (steps == nullptr || !steps->is_array())
    return std::unexpected(ToolError::invalid_argument("steps must be an array"));
  if (auto checked = check_steps(*steps); !checked) return std::unexpected(checked.error());
  const Json* stop = find_arg(args, "stop_on_error");
  if (stop != nullptr && !stop->is_null() && !stop->is_boolean()) {
    return std::unexpected(ToolError::invalid_argument("stop_on_error must be true or false"));
  }
  // Stopping is the default; only an explicit false lets the batch go on after a failure.
  const bool stop_on_error = stop == nullptr || stop->is_null() || stop->get<bool>();

  std::uint64_t completed = 0;
  std::uint64_t failed = 0;
  Json results = Json::array();
  for (const CommandBatchStep& step : *steps) {
    auto outputs = run_registry_command(session, step);
    if (outputs) {
      // Only the first JSON output of a step is kept and any others are dropped. A step that
      // answered without JSON reports null but still counts as completed.
      Json result = nullptr;
      for (ToolOutput& output : *outputs) {
        if (Json* json = std::get_if<Json>(&output)) {
          result = std::move(*json);
          break;
        }
      }
      results.push_back(Json{{"ok", true}, {"result", std::move(result)}});
      ++completed;
      continue;
    }
    results.push_back(Json{{"error", outputs.error().text()}, {"ok", false}});
    ++failed;
    // Steps after the break get no entry, so results has completed + failed items. Of three steps
    // where the second fails, the caller sees completed 1, failed 1 and two results.
    if (stop_on_error) break;
  }
  // The batch counts as a success even when steps failed, so a caller has to look at failed or at
  // each ok.
  return Json{{"completed", completed}, {"failed", failed}, {"results", std::move(results)}};
}

ToolResult handle_command_list(ToolSession& session, const Json& args) {
  return json_output(list_commands(session, args));
}

ToolResult handle_command_batch(ToolSession& session, const Json& args) {
  return json_output(run_batch(session, args));
}

}  // namespace

std::span<const HandlerRow> command_handler_rows() {
  // run_registry_command is entered directly because it already returns tool outputs; the other
  // two need a wrapper to turn their JSON into outputs.
  static constexpr HandlerRow kRows[] = {
      {"command_list", handle_command_list},
      {"command_run", run_registry_command},
      {"command_batch", handle_command_batch},
  };
  return kRows;
}

}  // namespace quirelet::automation
