// The program's entry: the command word picks a command; its outcome becomes the exit status.
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>

#include "cli.hpp"
#include "commands.hpp"
#include "quirelet/base/log.hpp"

namespace quirelet::cli {
namespace {

using Command = CommandFunction;

CommandResult print_usage(Words) {
  return print_line(usage_text());
}

CommandResult print_version(Words) {
  const std::string address(kWebAddress);
  for (const std::string& line :
       {"Vellumor-cli " + std::string(kVersion), "Support: " + address, "Web:     " + address, "Source:  " + address}) {
    if (auto printed = print_line(line); !printed) return printed;
  }
  return {};
}

const std::map<std::string, Command, std::less<>>& command_table() {
  static const std::map<std::string, Command, std::less<>> table = [] {
    std::map<std::string, Command, std::less<>> commands{
        {"help", print_usage}, {"-h", print_usage}, {"--help", print_usage}, {"--version", print_version}};
    for (const auto& [word, command] : available_commands()) commands.emplace(word, command);
    return commands;
  }();
  return table;
}

}  // namespace

std::string usage_text() {
  const std::string pad22(22, ' ');
  const std::string pad59(59, ' ');
  const std::string lines[] = {
      "Vellumor-cli info   <file.pdf> [--password PW]            document summary as JSON",
      "Vellumor-cli render <file.pdf> --page N [--dpi 96] --out x.png   (.png, .jpg, .tif or .pam)",
      "Vellumor-cli text   <file.pdf> [--page N]                  extracted text (pages separated by form feeds)",
      "Vellumor-cli edit   <in.pdf> --out out.pdf [--rotate 1,3:90] [--delete 2,4] [--move 5:1]",
      pad22 + "[--insert-blank 1] [--title T] [--author A] [--full]",
      "Vellumor-cli combine <a.pdf> <b.pdf> \u2026 --out combined.pdf",
      "Vellumor-cli extract <in.pdf> --pages 1,3,5 --out out.pdf",
      "Vellumor-cli split   <in.pdf> (--every N | --before 3,7) [--out-dir DIR]",
      "Vellumor-cli check  <files or dirs\u2026> [--timeout 20] [--dpi 36] [--json out.json]",
      "Vellumor-cli tools                                       automation tools and their JSON Schemas",
      "Vellumor-cli run    <tool> [key=value \u2026] [--root DIR] [--out image.png]",
      "Vellumor-cli run    --script steps.json [--root DIR]      [{\"tool\": \"doc_open\", \"args\": {\u2026}}, "
      "\u2026]",
      "Vellumor-cli mcp    [--root DIR] [--compact]              MCP server on stdin/stdout (opt-in)",
      pad59 + "--compact lists a core set of tools plus tool_search and tool_call",
      "Vellumor-cli ui     --control FILE <method> [key=value \u2026] [--out shot.png]",
      pad59 + "drive a running app started with --control FILE",
      "help and feedback: " + std::string(kWebAddress),
  };
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text.push_back('\n');
    text += line;
  }
  return text;
}

int run_cli(std::vector<std::string> arguments) {
  CommandResult result;
  if (arguments.empty()) {
    result = std::unexpected(CliError::message("usage:\n" + usage_text()));
  } else {
    // "<anything> --help" asks for the usage, whatever the first word was.
    if (arguments.size() >= 2 && (arguments[1] == "-h" || arguments[1] == "--help")) arguments[0] = "--help";
    const auto& table = command_table();
    const auto command = table.find(arguments[0]);
    const Words words = Words(arguments).subspan(1);
    result = command == table.end()
                 ? std::unexpected(CliError::message("unknown command '" + arguments[0] + "'; see Vellumor-cli --help"))
                 : command->second(words);
  }
  if (result || result.error().is_broken_pipe()) return 0;
  print_error_line("Vellumor-cli: " + result.error().describe());
  return 1;
}

namespace {

// Standard error is for what the commands tell the user. The tolerant reader's notes on the
// damage it works around are for whoever asks for them through QUIRELET_LOG; without it they
// are not written, while the other libraries' warnings still are.
void install_cli_log_filter() {
  constexpr std::string_view kDefaultFilter = "warn,Kavine*=off";
  const char* asked = std::getenv("QUIRELET_LOG");
  const std::string_view filter = asked != nullptr && *asked != '\0' ? std::string_view(asked) : kDefaultFilter;
  base::install_log_filter(base::LogFilter::parse(filter));
}

}  // namespace

int cli_main(int argc, char** argv) {
  // A reader that stops early must surface as a write error we can recognise, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  install_cli_log_filter();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return run_cli(std::move(arguments));
}

}  // namespace quirelet::cli
