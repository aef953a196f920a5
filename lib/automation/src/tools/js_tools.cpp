// The JavaScript tools: the session's switch, running a console or button script, and the
// document-level and field scripts a document stores.
#include <string>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/script_storage.hpp"

namespace quirelet::automation {
namespace {

Json request_record(const js::ScriptRequest& request) {
  // Each alternative of js::ScriptRequest needs a branch in this chain. The lambda has no return
  // after the last one, so a type that matched none would run off the end of a function that must
  // return a Json.
  return std::visit(
      [](const auto& r) -> Json {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, js::ResetFormRequest>) return Json{{"reset", r.names}};
        if constexpr (std::is_same_v<T, js::PrintRequest>) return Json{{"print", true}};
        // The request holds a 0-based page and the reply counts from 1, so page 0 is reported as
        // 1.
        if constexpr (std::is_same_v<T, js::GoToPageRequest>) return Json{{"page", r.page + 1}};
        if constexpr (std::is_same_v<T, js::LaunchUrlRequest>) return Json{{"url", r.url}};
        if constexpr (std::is_same_v<T, js::SubmitFormRequest>) return Json{{"submit", r.url}};
        if constexpr (std::is_same_v<T, js::SetFocusRequest>) return Json{{"focus", r.field}};
        if constexpr (std::is_same_v<T, js::BeepRequest>) return Json{{"beep", true}};
        if constexpr (std::is_same_v<T, js::SaveRequest>) return Json{{"save_as", true}};
      },
      request);
}

// Gives null rather than dropping the key, so the reply has the same keys each time and a missing
// text can be told from an empty one.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// A script argument that may be absent or null (remove) but is otherwise a string.
ArgResult<std::optional<std::string>> optional_script(const Json& args) {
  // Callers have two layers to test: the outer one says whether the argument was valid, the inner
  // one whether there is a script at all.
  const auto script = get_str_arg(args, "script");
  if (!script) return std::unexpected(script.error());
  if (!*script) return std::nullopt;
  return std::string(**script);
}

// Both js_document_scripts and js_set_document_script reply through this, so the two have the same
// shape. A document that cannot be read gives an empty list.
Json document_scripts(const engine::DocumentSession& document) {
  Json scripts = Json::array();
  if (document.document)
    for (const forms::DocumentScript& script : forms::list_document_scripts(*document.document))
      scripts.push_back(Json{{"name", script.name}, {"script", script.source}});
  return Json{{"scripts", std::move(scripts)}};
}

ToolResult handle_js_enabled(ToolSession& session, const Json& args) {
  const auto enabled = get_bool_arg(args, "enabled");
  if (!enabled) return std::unexpected(enabled.error());
  // The test is for whether the argument was given, not for its value, so a call without it
  // changes nothing and just reports the setting. The engine stores the opposite sense: enabled
  // false sets javascript_off to true.
  if (*enabled) session.engine.javascript_off = !**enabled;
  return ToolOutputs{Json{{"enabled", !session.engine.javascript_off}}};
}

ToolResult handle_js_run(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::uint64_t id = (*document)->id;
  const auto script = require_str_arg(args, "script");
  if (!script) return std::unexpected(script.error());
  const auto field = get_str_arg(args, "field");
  if (!field) return std::unexpected(field.error());
  const std::optional<std::string> field_name =
      *field ? std::optional<std::string>(std::string(**field)) : std::nullopt;
  // Two kinds of failure are kept apart. When the engine gives no outcome, the tool call itself
  // fails; an error recorded in the outcome is part of a successful reply, beside the alerts and
  // console lines.
  const auto outcome = engine::run_document_javascript(session.engine, id, *script, field_name);
  if (!outcome) return std::unexpected(ToolError::from_engine_error(outcome.error()));
  Json requests = Json::array();
  // The requests are only described to the caller, in the order the script made them; this handler
  // carries none of them out.
  for (const js::ScriptRequest& request : outcome->requests) requests.push_back(request_record(request));
  return ToolOutputs{Json{{"alerts", outcome->alerts},
                          {"console", outcome->console_lines},
                          {"error", optional_text(outcome->error)},
                          {"requests", std::move(requests)},
                          {"result", optional_text(outcome->result)}}};
}

ToolResult handle_js_document_scripts(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  return ToolOutputs{document_scripts(**document)};
}

ToolResult handle_js_set_document_script(ToolSession& session, const Json& args) {
  const auto name = require_str_arg(args, "name");
  if (!name) return std::unexpected(name.error());
  auto script = optional_script(args);
  // Only the outer layer is tested here. A missing script is valid and travels on in the operation
  // as an empty optional, which asks for removal.
  if (!script) return std::unexpected(script.error());
  const engine::EditOperation operation{
      engine::EditOperation::SetDocumentJavaScript{std::string(*name), std::move(*script)}};
  if (auto applied = apply_document_edit(session, args, operation); !applied) return std::unexpected(applied.error());
  // Resolved after the edit, so the list in the reply shows the scripts as they now stand, with
  // the change included.
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  return ToolOutputs{document_scripts(**document)};
}

ToolResult handle_form_set_script(ToolSession& session, const Json& args) {
  const auto field = require_str_arg(args, "field");
  if (!field) return std::unexpected(field.error());
  const auto event = require_str_arg(args, "event");
  if (!event) return std::unexpected(event.error());
  auto script = optional_script(args);
  if (!script) return std::unexpected(script.error());
  // The arguments are all read by now, so a bad one ends the call before the waiting effects are
  // discarded. If the document does not resolve below, the discarding is skipped without an error
  // of its own.
  const engine::EditOperation operation{
      engine::EditOperation::SetFieldScript{std::string(*field), std::string(*event), std::move(*script)}};
  // What the form's own scripts left waiting when it opened is not this edit's outcome: the reply
  // lists only what setting the script produced.
  if (const auto opened = resolve_document(session.engine.sessions, args); opened)
    (void)engine::take_script_effects(session.engine, (*opened)->id);
  if (auto applied = apply_document_edit(session, args, operation); !applied) return std::unexpected(applied.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // The second take, after the edit, collects what has gathered since the first one emptied the
  // store. Moving it above the edit would lose the output of the new script.
  engine::PendingScriptEffects effects = engine::take_script_effects(session.engine, (*document)->id);
  // The engine's notices are what the reply calls errors.
  return ToolOutputs{Json{{"console", std::move(effects.console_lines)},
                          {"errors", std::move(effects.notices)},
                          {"event", std::string(*event)},
                          {"field", std::string(*field)}}};
}

}  // namespace

std::span<const HandlerRow> js_handler_rows() {
  // Static, because the caller receives a view of these rows and not a copy.
  static constexpr HandlerRow kRows[] = {
      {"form_set_script", handle_form_set_script},
      {"js_document_scripts", handle_js_document_scripts},
      {"js_enabled", handle_js_enabled},
      {"js_run", handle_js_run},
      {"js_set_document_script", handle_js_set_document_script},
  };
  return kRows;
}

}  // namespace quirelet::automation
