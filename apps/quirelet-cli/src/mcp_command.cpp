// `mcp`: the MCP server on standard input and output. One request line in, one reply line out,
// written at once; the only human-readable text goes to standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.hpp"
#include "quirelet/automation/mcp/mcp_server.hpp"
#include "quirelet/base/utf.hpp"
#include "session_args.hpp"

namespace quirelet::cli {
namespace {

// Holds the standard-input lock for the whole run; replies go out through print_line, one
// whole line per write under the program's output lock, so nothing can land inside a reply.
class InputLock {
 public:
  InputLock() { ::flockfile(stdin); }
  ~InputLock() { ::funlockfile(stdin); }
  InputLock(const InputLock&) = delete;
  InputLock& operator=(const InputLock&) = delete;
};

std::string errno_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

enum class LineRead : std::uint8_t { Line, End, Failed };

// The bytes up to and including the next line feed, however long the line is.
LineRead read_line(std::string& line, std::string& failure) {
  line.clear();
  while (true) {
    const int c = ::getc_unlocked(stdin);
    if (c == EOF) {
      if (::ferror(stdin) != 0) {
        failure = errno_text(errno);
        return LineRead::Failed;
      }
      return line.empty() ? LineRead::End : LineRead::Line;
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') return LineRead::Line;
  }
}

}  // namespace

CommandResult mcp_stdio_loop(Words words) {
  bool compact = false;
  for (const std::string& word : words) compact = compact || word == "--compact";
  auto session = build_session_from_args(words);
  if (!session) return std::unexpected(session.error());
  automation::McpServer server{std::move(*session), compact};

  print_error_line("Vellumor-cli: MCP server on stdio (protocol " + std::string(automation::kMcpProtocolVersions[0]) +
                   (compact ? ", compact tool list" : "") + "); close stdin to stop");

  const InputLock lock;
  std::string line;
  std::string failure;
  while (true) {
    const LineRead read = read_line(line, failure);
    if (read == LineRead::End) return {};
    if (read == LineRead::Failed) return std::unexpected(CliError::message(failure));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    if (!base::is_valid_utf8(bytes)) return std::unexpected(CliError::message("stream did not contain valid UTF-8"));
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    if (automation::is_blank_mcp_line(line)) continue;
    if (const auto reply = automation::handle_mcp_line(server, line)) {
      if (auto written = print_line(*reply); !written) return written;
    }
  }
}

CommandResult run_mcp(Words words) {
  return mcp_stdio_loop(words);
}

}  // namespace quirelet::cli
