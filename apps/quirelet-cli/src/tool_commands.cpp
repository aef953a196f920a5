// `tools` prints the tool catalogue; `run` calls one tool with key=value words or runs a script
// of steps, all in one automation session.
#include <optional>
#include <string>

#include "command_words.hpp"
#include "commands.hpp"
#include "quirelet/automation/catalogue/tool_catalog.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/base/byte_views.hpp"
#include "session_args.hpp"

namespace quirelet::cli {
namespace {

using automation::Json;

// Writes an image result where `--out` or a step's "out" says, confined like every tool path.
std::expected<std::string, automation::ToolError> write_tool_output_file(automation::ToolSession& session,
                                                                         std::string_view path,
                                                                         std::span<const std::uint8_t> bytes) {
  const auto target = automation::resolve_tool_path(session, path, true);
  if (!target) return std::unexpected(target.error());
  if (!session.root) {
    if (auto written = write_output_file(std::string(path), bytes); !written) {
      return std::unexpected(automation::ToolError::failure(written.error().describe()));
    }
  } else if (auto written = automation::atomic_write(*target, bytes); !written) {
    return std::unexpected(written.error());
  }
  return automation::convert_path_to_text(*target);
}

// Prints every output of a result; a write failure of an image comes back as its ToolError.
std::expected<void, std::variant<CliError, automation::ToolError>> image_result_shape(
    automation::ToolSession& session, const automation::ToolOutputs& outputs, const std::optional<std::string>& out) {
  for (const automation::ToolOutput& output : outputs) {
    Json shown;
    if (const auto* json = std::get_if<Json>(&output)) {
      shown = *json;
    } else {
      const auto& image = std::get<automation::ToolImage>(output);
      if (!out) {
        shown = Json{{"bytes", image.png.size()},
                     {"height", image.height},
                     {"hint", "pass --out file.png to save it"},
                     {"image", "png"},
                     {"width", image.width}};
      } else {
        const auto written = write_tool_output_file(session, *out, image.png);
        if (!written) return std::unexpected(written.error());
        shown = Json{{"height", image.height}, {"image", *written}, {"width", image.width}};
      }
    }
    if (auto printed = print_line(automation::pretty_json(shown)); !printed) return std::unexpected(printed.error());
  }
  return {};
}

CommandResult run_single_call(automation::ToolSession& session, const CommandWords& words) {
  const std::vector<std::string>& positional = words.positional;
  if (positional.empty())
    return std::unexpected(CliError::message("run: missing tool name (see `Vellumor-cli tools`)"));
  Json arguments = Json::object();
  for (std::size_t i = 1; i < positional.size(); ++i) {
    const std::string& word = positional[i];
    const auto equals = word.find('=');
    if (equals == std::string::npos) return std::unexpected(CliError::message("run: expected key=value, got " + word));
    const std::string value_text = word.substr(equals + 1);
    auto value = automation::parse_json_text(value_text);
    arguments[word.substr(0, equals)] = value ? std::move(*value) : Json(value_text);
  }
  auto result = automation::dispatch_tool(session, positional.front(), std::move(arguments));
  if (!result) return std::unexpected(CliError::message(result.error().text()));
  auto printed = image_result_shape(session, *result, words.first("--out"));
  if (printed) return {};
  if (auto* cli = std::get_if<CliError>(&printed.error())) return std::unexpected(*cli);
  return std::unexpected(CliError::message(std::get<automation::ToolError>(printed.error()).text()));
}

// One element of a script file; members other than these three are ignored.
struct ScriptStep {
  std::string tool;
  Json args;                       // null when the step gives none
  std::optional<std::string> out;  // where an image result goes
};

// None when the element is not an object with a text "tool".
std::optional<ScriptStep> read_script_step(const Json& step) {
  if (!step.is_object() || !step.contains("tool") || !step["tool"].is_string()) return std::nullopt;
  ScriptStep read{step["tool"].get<std::string>(), step.contains("args") ? step["args"] : Json(nullptr), std::nullopt};
  if (step.contains("out") && step["out"].is_string()) read.out = step["out"].get<std::string>();
  return read;
}

CommandResult run_script(automation::ToolSession& session, const std::string& path) {
  const auto bytes = read_input_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  const std::span<const std::uint8_t> span = bytes->span();
  auto steps = automation::parse_json_text(base::text_view(span));
  if (!steps) return std::unexpected(CliError::message(path + ": " + steps.error()));
  if (!steps->is_array()) {
    return std::unexpected(CliError::message(path + ": invalid type: " + std::string(steps->type_name()) +
                                             ", expected an array of steps at line 1 column 1"));
  }
  for (std::size_t n = 1; n <= steps->size(); ++n) {
    const std::string number = std::to_string(n);
    const std::optional<ScriptStep> step = read_script_step((*steps)[n - 1]);
    if (!step) return std::unexpected(CliError::message("step " + number + ": missing \"tool\""));
    const std::string prefix = "step " + number + " (" + step->tool + "): ";
    auto result = automation::dispatch_tool(session, step->tool, step->args);
    if (!result) return std::unexpected(CliError::message(prefix + result.error().text()));
    auto printed = image_result_shape(session, *result, step->out);
    if (printed) continue;
    if (auto* cli = std::get_if<CliError>(&printed.error())) return std::unexpected(*cli);
    return std::unexpected(CliError::message(prefix + std::get<automation::ToolError>(printed.error()).text()));
  }
  return {};
}

}  // namespace

// The listing is the same whatever follows the command word, so the words are not read at all.
CommandResult run_tools(Words /*words*/) {
  Json listing = Json::array();
  for (const automation::ToolSpec& spec : automation::build_tool_catalog()) {
    listing.push_back(Json{{"command", spec.command ? Json(std::string(*spec.command)) : Json(nullptr)},
                           {"description", spec.description},
                           {"input_schema", spec.input_schema},
                           {"name", spec.name},
                           {"read_only", spec.read_only}});
  }
  return print_line(automation::pretty_json(listing));
}

CommandResult run_run(Words words) {
  static constexpr OptionRule kOptions[] = {
      {"--root"}, {"--out", OptionKind::OutputFile}, {"--script", OptionKind::ValueUnlessLast}};
  const auto read = read_command_words(words, {"run", kOptions});
  if (!read) return std::unexpected(read.error());
  auto session = build_session_with_root(read->first("--root"));
  if (!session) return std::unexpected(session.error());
  // Standard output carries the results; how far a long tool is goes beside them.
  session->progress = [](std::string_view line) { print_error_line(line); };
  // A script names its own tools and arguments: words beside it have no part in the run.
  if (const auto script = read->first("--script")) return run_script(*session, *script);
  return run_single_call(*session, *read);
}

}  // namespace quirelet::cli
