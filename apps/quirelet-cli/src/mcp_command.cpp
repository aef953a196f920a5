// `mcp`: the MCP server on standard input and output. One request line in, one reply line out,
// written at once; the only human-readable text goes to standard error.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "line_reader.hpp"
#include "quirelet/automation/json.hpp"
#include "quirelet/automation/mcp/mcp_server.hpp"
#include "quirelet/base/byte_views.hpp"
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

// After a request this long, the memory its value took goes back to the system rather than
// staying with the process for the rest of the run.
constexpr std::size_t kTrimAfter = std::size_t{1} << 20;

}  // namespace

CommandResult mcp_stdio_loop(Words words) {
  // An MCP client starts the server with words of its own making; any word other than
  // --compact and --root DIR is left alone rather than keeping the server from starting.
  const bool compact = std::ranges::find(words, std::string_view("--compact")) != words.end();
  auto session = build_session_from_args(words);
  if (!session) return std::unexpected(session.error());
  automation::McpServer server{std::move(*session), compact};

  print_error_line("Vellumor-cli: MCP server on stdio (protocol " + std::string(automation::kMcpProtocolVersions[0]) +
                   (compact ? ", compact tool list" : "") + "); close stdin to stop");

  const InputLock lock;
  BoundedLineReader reader(STDIN_FILENO, automation::kMcpLineLimit);
  std::string_view line;
  int failure = 0;
  while (true) {
    const LineRead read = reader.next(line, failure);
    if (read == LineRead::End) return {};
    if (read == LineRead::Failed) return std::unexpected(CliError::message(errno_text(failure)));
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A line that is too long or not UTF-8 is one bad request, not the end of the session:
    // ending here would lose every open document and unsaved edit of the client.
    std::optional<std::string> reply;
    if (read == LineRead::TooLong) {
      reply = automation::mcp_line_too_long_reply();
    } else if (!base::is_valid_utf8(base::byte_view(line))) {
      reply = automation::compact_json(
          automation::make_rpc_error_response(nullptr, -32700, "parse error: the line is not valid UTF-8"));
    } else if (automation::is_blank_mcp_line(line)) {
      continue;
    } else {
      reply = automation::handle_mcp_line(server, line);
      if (line.size() >= kTrimAfter) ::malloc_trim(0);
    }
    if (reply) {
      // A client that stops reading ends the server with an error, even a broken pipe: the
      // reply it asked for was lost.
      if (auto written = print_line(*reply); !written) {
        return std::unexpected(CliError::message(written.error().describe()));
      }
    }
  }
}

CommandResult run_mcp(Words words) {
  return mcp_stdio_loop(words);
}

}  // namespace quirelet::cli
