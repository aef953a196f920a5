// `mcp` on the real program: request lines on standard input, reply lines on standard output,
// the notice and fatal errors on standard error, and the exit status.
#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "program_folder.hpp"
#include "quirelet/automation/mcp/mcp_server.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

std::string one_page() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 20 100 Td (Hello mcp) Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

// Writes all of `text` to a pipe; false once the reader is gone.
bool send(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// `count` bytes of `c`, sent a mebibyte at a time: the sender never holds a long line either.
bool send_repeated(int fd, char c, std::size_t count) {
  const std::string block(std::size_t{1} << 20, c);
  for (std::size_t left = count; left > 0;) {
    const std::size_t part = std::min(left, block.size());
    if (!send(fd, std::string_view(block).substr(0, part))) return false;
    left -= part;
  }
  return true;
}

// The peak memory of a running process as the system counts it, in KiB; 0 when unknown.
long peak_memory_kib(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return 0;
}

// What the server wrote in reply and the most memory it had held by then.
struct Streamed {
  int exit_code = -1;
  std::string out;
  long peak_kib = 0;
};

class McpCommand : public ProgramFolder {
 protected:
  // The program with standard input read from a file of the given bytes.
  quirelet::testing::ProgramStreams serve(std::string_view input, const std::string& options = "",
                                          bool reader_gone = false) {
    const std::string in = write("input.txt", input);
    return quirelet::testing::run_program_streams(
        {"/bin/sh", "-c", "exec '" + std::string(QUIRELET_CLI_PATH) + "' mcp " + options + " < '" + in + "'"},
        reader_gone);
  }
  // The program as its own child, fed through a pipe by `feed`. Once `expected` replies have
  // come, its peak memory is read while it still runs, then its input is closed.
  static Streamed serve_streamed(const std::function<bool(int)>& feed, std::size_t expected) {
    int input[2];
    int output[2];
    EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(input[0], STDIN_FILENO);
      ::dup2(output[1], STDOUT_FILENO);
      const int quiet = ::open("/dev/null", O_WRONLY);
      if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
      ::execl(QUIRELET_CLI_PATH, QUIRELET_CLI_PATH, "mcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    // A server that ends early makes the writes fail instead of ending the test. Its few short
    // replies fit in the pipe, so it never waits for them to be read.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_TRUE(feed(input[1])) << "the server stopped reading";
    Streamed result;
    char buffer[4096];
    while (std::ranges::count(result.out, '\n') < static_cast<std::ptrdiff_t>(expected)) {
      const ssize_t got = ::read(output[0], buffer, sizeof buffer);
      if (got <= 0) break;
      result.out.append(buffer, static_cast<std::size_t>(got));
    }
    result.peak_kib = peak_memory_kib(child);
    ::close(input[1]);
    std::signal(SIGPIPE, previous);
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
      result.out.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
  }
  static std::vector<Json> replies(const std::string& out) {
    std::vector<Json> lines;
    std::size_t start = 0;
    while (start < out.size()) {
      const std::size_t end = out.find('\n', start);
      lines.push_back(Json::parse(out.substr(start, end - start)));
      start = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
  }
};

TEST_F(McpCommand, ServesLinesInOrderUntilInputEnds) {
  const auto run = serve(
      "\n   \t\n"
      "{\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2024-11-05\"}}\r\n"
      "{\"method\":\"notifications/initialized\"}\n"
      "[1,2]\n"
      "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"doc_info\",\"arguments\":{\"doc\":3}}}\n"
      "not json\n"
      "{\"id\":3,\"method\":\"ping\"}");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "Vellumor-cli: MCP server on stdio (protocol 2025-06-18); close stdin to stop\n");
  const std::vector<Json> lines = replies(run.out);
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_EQ(lines[0]["result"]["protocolVersion"], "2024-11-05");
  EXPECT_EQ(lines[1]["error"]["code"], -32600);
  EXPECT_EQ(lines[2]["result"]["isError"], true);
  EXPECT_EQ(lines[3]["error"]["code"], -32700);
  EXPECT_EQ(run.out.substr(run.out.size() - 37), "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST_F(McpCommand, CompactNoticeAndFatalFailures) {
  const auto compact = serve("", "--compact");
  EXPECT_EQ(compact.exit_code, 0);
  EXPECT_EQ(compact.out, "");
  EXPECT_EQ(compact.err,
            "Vellumor-cli: MCP server on stdio (protocol 2025-06-18, compact tool list); close stdin to stop\n");

  const auto gone = serve("{\"id\":1,\"method\":\"ping\"}\n", "", true);
  EXPECT_EQ(gone.exit_code, 1);
  EXPECT_NE(gone.err.find("Vellumor-cli: stdout: "), std::string::npos) << gone.err;

  const auto bad_root = serve("{\"id\":1,\"method\":\"ping\"}\n", "--root '" + path("missing") + "'");
  EXPECT_EQ(bad_root.exit_code, 1);
  EXPECT_EQ(bad_root.out, "");
  EXPECT_EQ(bad_root.err.find("MCP server"), std::string::npos) << bad_root.err;
}

// A client's own words after `mcp` are left alone; only --compact and the first --root count.
TEST_F(McpCommand, OtherWordsAreLeftAlone) {
  const std::string request = "{\"id\":1,\"method\":\"ping\"}\n";
  const auto run = serve(
      request, "extra --roots x --compact --root '" + folder_.string() + "' --root '" + path("missing") + "' --compat");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err,
            "Vellumor-cli: MCP server on stdio (protocol 2025-06-18, compact tool list); close stdin to stop\n");
  EXPECT_EQ(run.out, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
  // --compact=yes is not --compact.
  const auto full = serve(request, "--compact=yes");
  EXPECT_EQ(full.exit_code, 0) << full.err;
  EXPECT_EQ(full.err, "Vellumor-cli: MCP server on stdio (protocol 2025-06-18); close stdin to stop\n");
}

TEST_F(McpCommand, ALineThatIsNotUtf8IsOneBadRequest) {
  write("a.pdf", one_page());
  // The document opened before the bad line is still open after it.
  const auto run = serve(
      "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"doc_open\",\"arguments\":{\"path\":\"a.pdf\"}}}\n"
      "{\"id\":2,\"method\":\"ping\",\"params\":\"\xff\xfe\"}\r\n"
      "\xc3\n"
      "{\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"doc_info\",\"arguments\":{\"doc\":1}}}\n",
      "--root '" + folder_.string() + "'");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> lines = replies(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  for (const std::size_t bad : {1U, 2U}) {
    EXPECT_EQ(lines[bad],
              Json::parse(R"({"error":{"code":-32700,"message":"parse error: the line is not valid UTF-8"},)"
                          R"("id":null,"jsonrpc":"2.0"})"));
  }
  EXPECT_EQ(lines[3]["id"], 3);
  EXPECT_FALSE(lines[3]["result"].value("isError", false)) << lines[3].dump();
}

TEST_F(McpCommand, HugeLineIsReadWhole) {
  const std::string pad(6 << 20, 'x');
  const auto run = serve("{\"id\":1,\"method\":\"ping\",\"params\":\"" + pad + "\"}\n{\"id\":2,\"method\":\"ping\"}\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(replies(run.out).size(), 2u);
}

// The line of exactly `length` bytes that asks for a ping with the id `id`, sent in pieces,
// with its line feed or as the last bytes of the input.
bool send_ping_of_length(int fd, int id, std::size_t length, bool line_feed = true) {
  const std::string head = "{\"id\":" + std::to_string(id) + ",\"method\":\"ping\",\"params\":\"";
  return send(fd, head) && send_repeated(fd, 'x', length - head.size() - 2) && send(fd, line_feed ? "\"}\n" : "\"}");
}

TEST_F(McpCommand, ALineOverTheBoundIsAnsweredAndTheNextServed) {
  const std::size_t bound = automation::kMcpLineLimit;
  const auto run = serve_streamed(
      [&](int fd) {
        return send_ping_of_length(fd, 1, bound) && send_ping_of_length(fd, 2, bound + 1) &&
               send(fd, "{\"id\":3,\"method\":\"ping\"}\r\n") && send_ping_of_length(fd, 4, bound + 1, false);
      },
      3);
  ASSERT_EQ(run.exit_code, 0);
  const std::string too_long = automation::mcp_line_too_long_reply();
  EXPECT_EQ(run.out, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n" + too_long +
                         "\n{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n" + too_long + "\n");
  EXPECT_EQ(Json::parse(too_long),
            Json::parse(R"({"error":{"code":-32700,"message":"parse error: the line is longer than 16 MiB )"
                        R"((16777216 bytes) and was skipped unread"},"id":null,"jsonrpc":"2.0"})"));
}

// However long a line is, the server holds no more of it than the bound: its peak memory after
// a line eight times the bound is what it is after a line just over the bound.
TEST_F(McpCommand, ALineOverTheBoundIsNeverHeld) {
  const auto peak_after = [](std::size_t length) {
    return serve_streamed(
        [&](int fd) { return send_ping_of_length(fd, 1, length) && send(fd, "{\"id\":2,\"method\":\"ping\"}\n"); }, 2);
  };
  const std::size_t bound = automation::kMcpLineLimit;
  const auto just_over = peak_after(bound + 1);
  const auto far_over = peak_after(8 * bound);
  const std::string replies =
      automation::mcp_line_too_long_reply() + "\n{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n";
  EXPECT_EQ(just_over.out, replies);
  EXPECT_EQ(far_over.out, replies);
  ASSERT_GT(just_over.peak_kib, 0) << "no peak memory reported";
  EXPECT_LT(far_over.peak_kib - just_over.peak_kib, static_cast<long>(bound / 1024))
      << "peak " << far_over.peak_kib << " KiB against " << just_over.peak_kib << " KiB";
}

TEST_F(McpCommand, AHugeIntegerIdComesBackAsWritten) {
  const std::string id = "123456789012345678901234567890";
  const auto run = serve("{\"id\":" + id + ",\"method\":\"ping\"}\n{\"id\":-" + id + ",\"method\":\"pong\"}\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"result\":{}}\n" +
                         "{\"error\":{\"code\":-32601,\"message\":\"method not found: pong\"},\"id\":-" + id +
                         ",\"jsonrpc\":\"2.0\"}\n");
}

TEST_F(McpCommand, ToolResultsAgreeWithRun) {
  write("a.pdf", one_page());
  const std::string root = "--root '" + folder_.string() + "'";
  const auto run = serve(
      "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"doc_open\",\"arguments\":{\"path\":\"a.pdf\"}}}\n"
      "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"text_extract\",\"arguments\":{\"doc\":1}}}\n"
      "{\"id\":3,\"method\":\"resources/read\",\"params\":{\"uri\":\"quirelet://doc/1/page/1/text\"}}\n",
      root);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> lines = replies(run.out);
  ASSERT_EQ(lines.size(), 3u);
  const auto script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
      {"tool": "text_extract", "args": {"doc": 1}}])");
  const auto cli = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(cli.exit_code, 0) << cli.err;
  const std::string extracted = lines[1]["result"]["content"][0]["text"];
  EXPECT_NE(cli.out.find(extracted), std::string::npos) << cli.out;
  EXPECT_EQ(lines[1]["result"]["structuredContent"]["pages"][0]["text"], "Hello mcp");
  EXPECT_EQ(lines[2]["result"]["contents"][0]["text"], "Hello mcp");
}

TEST_F(McpCommand, PagePicturesLeaveOutTheCommentsTheUserHid) {
  // The same page with and without a square comment drawn from its dictionary.
  const auto page = [](bool with_comment) {
    quirelet::testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R ") +
            "/Resources << /Font << /F1 5 0 R >> >>" +
            (with_comment ? " /Annots [<< /Type /Annot /Subtype /Square /Rect [40 40 160 90] /C [1 0 0] "
                            "/BS << /W 6 >> >>]"
                          : "") +
            " >>");
    pdf.add_stream("", "BT /F1 12 Tf 20 150 Td (Hello mcp) Tj ET");
    pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build("/Root 1 0 R");
  };
  write("commented.pdf", page(true));
  write("plain.pdf", page(false));
  const auto call = [](int id, std::string_view tool, std::string_view arguments) {
    return "{\"id\":" + std::to_string(id) + ",\"method\":\"tools/call\",\"params\":{\"name\":\"" + std::string(tool) +
           "\",\"arguments\":" + std::string(arguments) + "}}\n";
  };
  const auto run =
      serve(call(1, "doc_open", R"({"path":"commented.pdf"})") + call(2, "doc_open", R"({"path":"plain.pdf"})") +
                call(3, "page_render", R"({"doc":1,"page":1,"dpi":72})") + call(4, "comments_hide", R"({"doc":1})") +
                call(5, "page_render", R"({"doc":1,"page":1,"dpi":72})") +
                call(6, "page_render", R"({"doc":2,"page":1,"dpi":72})") +
                call(7, "comments_hide", R"({"doc":1,"hidden":false})") +
                call(8, "page_render", R"({"doc":1,"page":1,"dpi":72})"),
            "--root '" + folder_.string() + "'");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> lines = replies(run.out);
  ASSERT_EQ(lines.size(), 8u) << run.out;
  const auto picture = [&](std::size_t line) -> std::string {
    const Json& content = lines[line]["result"]["content"];
    if (!content.is_array() || content.empty() || !content[0].contains("data"))
      return "no picture: " + lines[line].dump();
    return content[0]["data"];
  };
  const std::string shown = picture(2);
  EXPECT_NE(picture(4), shown) << "the hidden comment is still drawn";
  EXPECT_EQ(picture(4), picture(5)) << "with its comment hidden the page looks as it does without one";
  EXPECT_EQ(picture(7), shown) << "shown again, the comment comes back";
}

}  // namespace
}  // namespace quirelet::cli
