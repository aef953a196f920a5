// `ui --control FILE <method> [key=value …] [--out shot.png]`: one call to a running window
// over its control channel, the result printed as JSON.
#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <span>

#include "cli.hpp"
#include "commands.hpp"
#include "quirelet/base/base64.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/platform/file_read.hpp"
#include "quirelet/platform/loopback_socket.hpp"
#include "ui_client.hpp"

namespace quirelet::cli {
namespace {

// Sends one method call to a running window over a loopback socket and prints its result as JSON.
// The command words are split into the control file, the output file and the call. The control
// file gives the port and the token, and the call is built before any connection is made. One
// reader serves both exchanges on the socket: the "auth" exchange, which has to succeed first, and
// then the call itself. Failures travel as text and become a CliError in ui_client.
constexpr auto kReceiveLimit = std::chrono::seconds(40);

// The words after sorting: `click x=1 --control c.json --out s.png` gives control "c.json", out
// "s.png" and positional {"click", "x=1"}.
struct UiWords {
  std::optional<std::string> control;
  std::optional<std::string> out;
  std::vector<std::string> positional;
};

// Used by split_words and again by ui_client, so both ways of lacking a control file read the
// same.
constexpr std::string_view kMissingControl =
    "ui: missing --control FILE (start the app with `Quirelet --control FILE`)";

// Every word beginning with "--" is an option whose value is the word after it, never a
// positional word; of --control and --out the first counts, other options are passed over.
std::expected<UiWords, CliError> split_words(Words words) {
  // A --control with nothing after it names no file: the same failure as no --control at all.
  const auto control = std::ranges::find(words, std::string_view("--control"));
  // This looks at the raw words, so it also finds a --control that the loop below takes as another
  // option's value. ui_client therefore checks `control` again.
  if (control == words.end() || std::next(control) == words.end())
    return std::unexpected(CliError::message(std::string(kMissingControl)));
  UiWords split;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (!word.starts_with("--")) {
      split.positional.emplace_back(word);
      continue;
    }
    // A last option without a value, such as a closing `--out`, is dropped without an error.
    if (i + 1 == words.size()) break;
    // Stepping `i` here consumes the value, even one that itself begins with "--", so it is never
    // read as an option or a positional word.
    const std::string_view value = words[++i];
    if (word == "--control" && !split.control) split.control = std::string(value);
    if (word == "--out" && !split.out) {
      // Elsewhere "-" may mean standard output; here it would quietly become a file named "-".
      if (value == "-") {
        return std::unexpected(
            CliError::message("ui: --out -: standard output is not written; give the name of a file to write"));
      }
      split.out = std::string(value);
    }
  }
  return split;
}

// The control connection's reader of response lines.
class ResponseReader {
 public:
  // Keeps a reference, so the socket has to outlive the reader.
  explicit ResponseReader(const platform::LoopbackSocket& socket) : socket_(socket) {}
  // Gives one line without its line ending, reading from the socket until a newline is in
  // `pending_`. Bytes past the newline stay there for the next call, so one reader has to serve
  // the whole connection: a second one would miss what the first had already received.
  std::expected<std::string, std::string> next_line() {
    for (;;) {
      // Searched before receiving, since an earlier read may have brought in this whole line
      // already; waiting on the socket then could block for nothing.
      if (const auto end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      std::array<char, 8192> buffer{};
      const auto got = socket_.receive(buffer);
      if (!got) return std::unexpected(got.error().message());
      // Zero bytes means the peer closed. Text left without a newline is handed out as a last
      // line, and the exchange empties `pending_`, so the next call reports the closed connection.
      if (*got == 0) {
        if (pending_.empty()) return std::unexpected(std::string("the app closed the connection"));
        return std::exchange(pending_, std::string());
      }
      pending_.append(buffer.data(), *got);
    }
  }

 private:
  const platform::LoopbackSocket& socket_;
  std::string pending_;
};

}  // namespace

// Outside the unnamed namespace because ui_client.hpp declares it. It touches neither socket nor
// file, so wrong words fail before the window is contacted.
std::expected<UiCall, std::string> ui_call_from_words(const std::vector<std::string>& positional) {
  if (positional.empty())
    return std::unexpected(
        std::string("ui: missing method (state, inspect, click, drag, type, key, command, commands, set, open, "
                    "screenshot)"));
  UiCall call;
  // "state" and "ui.state" both become "ui.state".
  call.method = positional.front().starts_with("ui.") ? positional.front() : "ui." + positional.front();
  call.params = nlohmann::json::object();
  for (std::size_t i = 1; i < positional.size(); ++i) {
    const std::string& word = positional[i];
    // The first '=' splits the word, so `text=a=b` sets "text" to "a=b". A repeated key keeps its
    // last value.
    const auto equals = word.find('=');
    if (equals == std::string::npos) return std::unexpected("ui: expected key=value, got " + word);
    // The window's calls are JSON text, which cannot carry other bytes.
    if (!base::is_valid_utf8(base::byte_view(word)))
      return std::unexpected("ui: " + base::utf8_lossy(base::byte_view(word.substr(0, equals))) +
                             " is not valid UTF-8 text");
    const std::string value_text = word.substr(equals + 1);
    // With exceptions turned off, a failed parse comes back as a discarded value and the raw text
    // is used. `x=3` gives the number 3, `x="3"` the string "3", `x=abc` the string "abc", and
    // `x=` an empty string.
    nlohmann::json value = nlohmann::json::parse(value_text, nullptr, false);
    if (value.is_discarded()) value = value_text;
    call.params[word.substr(0, equals)] = std::move(value);
  }
  return call;
}

namespace {

// Sends one JSON-RPC request and reads one line as its answer. Requests and answers are paired by
// order alone, so an exchange has to finish before the next one starts on the same socket.
std::expected<nlohmann::json, std::string> control_exchange(const platform::LoopbackSocket& socket,
                                                            ResponseReader& reader, int id, const std::string& method,
                                                            const nlohmann::json& params) {
  const nlohmann::json request{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
  // dump() without an indent writes no line breaks and escapes those inside strings, so the added
  // "\n" is the only one and marks the end of the request.
  if (auto sent = socket.send_all(request.dump() + "\n"); !sent) return std::unexpected(sent.error().message());
  auto line = reader.next_line();
  if (!line) return std::unexpected(line.error());
  if (!base::is_valid_utf8(base::byte_view(*line)))
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  nlohmann::json response;
  try {
    response = nlohmann::json::parse(*line);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
  // An "error" member decides the outcome before "result" is looked at. Its message is passed on
  // when it is text; otherwise the failure is just "error".
  if (response.is_object() && response.contains("error")) {
    const nlohmann::json& error = response["error"];
    if (error.is_object() && error.contains("message") && error["message"].is_string())
      return std::unexpected(error["message"].get<std::string>());
    return std::unexpected(std::string("error"));
  }
  // An answer with neither "error" nor "result" counts as success with a null result.
  if (!response.is_object() || !response.contains("result")) return nlohmann::json(nullptr);
  return response["result"];
}

}  // namespace

CommandResult ui_client(Words words) {
  const auto words_read = split_words(words);
  if (!words_read) return std::unexpected(words_read.error());
  const UiWords& split = *words_read;
  // Reached with no control file for words like `--out --control x`: --control is there, but as
  // the value of --out.
  if (!split.control) return std::unexpected(CliError::message(std::string(kMissingControl)));
  const std::string& path = *split.control;
  const auto bytes = platform::read_file(path);
  if (!bytes) return std::unexpected(io_context_error(path, bytes.error()));
  const std::string text(bytes->begin(), bytes->end());
  nlohmann::json file;
  try {
    file = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(CliError::message(path + ": " + error.what()));
  }
  // Tests for an unsigned integer, so a port written as text, a negative number or a fraction ends
  // here as well as a missing one.
  if (!file.is_object() || !file.contains("port") || !file["port"].is_number_unsigned())
    return std::unexpected(CliError::message(path + ": no port"));
  if (!file.contains("token") || !file["token"].is_string())
    return std::unexpected(CliError::message(path + ": no token"));
  const auto port = file["port"].get<std::uint64_t>();
  auto call = ui_call_from_words(split.positional);
  if (!call) return std::unexpected(CliError::message(call.error()));
  auto socket = platform::LoopbackSocket::connect(static_cast<std::uint16_t>(port));
  if (!socket) {
    return std::unexpected(CliError::message("can't reach the app on port " + std::to_string(port) + ": " +
                                             socket.error().message() + " (is it still running?)"));
  }
  // Set before the first exchange, so that waiting for the answer to "auth" is limited too.
  if (auto limited = socket->set_receive_timeout(kReceiveLimit); !limited)
    return std::unexpected(CliError::message(limited.error().message()));
  ResponseReader reader(*socket);
  // Only success matters here; the result of "auth" is not used.
  if (auto auth = control_exchange(*socket, reader, 1, "auth", {{"token", file["token"]}}); !auth)
    return std::unexpected(CliError::message(auth.error()));
  auto result = control_exchange(*socket, reader, 2, call->method, call->params);
  if (!result) return std::unexpected(CliError::message(result.error()));
  // The image is saved only when --out was given and the result carries one; otherwise the result
  // is printed as it came. After saving, the file's name takes the place of the long base64 text.
  if (split.out && result->is_object() && result->contains("png_base64") && (*result)["png_base64"].is_string()) {
    const auto png = base::base64_decode_text((*result)["png_base64"].get<std::string>());
    if (!png) return std::unexpected(CliError::message(png.error()));
    if (auto written = write_output_file(*split.out, *png); !written) return written;
    (*result)["png_base64"] = "written to " + *split.out;
  }
  // The replace handler matters for the --out name, which may hold bytes that are not UTF-8:
  // dump() would throw on them by default.
  return print_line(result->dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace quirelet::cli
