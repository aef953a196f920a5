#pragma once
// The control channel's wire protocol, apart from any socket: one JSON-RPC 2.0 request per line,
// one compact response per line, and a connection that must prove it holds the token before
// any call reaches the window.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/ui/control/control_bridge.hpp"

namespace quirelet::platform {
class LoopbackSocket;
}

namespace quirelet::ui::control {

inline constexpr std::int64_t kParseError = -32700;
inline constexpr std::int64_t kInvalidRequest = -32600;
inline constexpr std::int64_t kCallFailed = -32000;
inline constexpr std::int64_t kNotAuthenticated = -32001;
inline constexpr std::int64_t kNoAnswer = -32002;

// The longest request line a connection may send; a longer one is refused and ends it.
inline constexpr std::size_t kMaxRequestLine = std::size_t{1} << 20;
// Deeper JSON is refused as a parse error.
inline constexpr int kMaxNesting = 128;

// What a request line asks: the id echoed back (null when missing), the method (empty when missing
// or not a text) and the parameters passed on as they are (null when missing). A line whose value
// is not an object asks with none of them; "jsonrpc" is not looked at.
struct ControlRequest {
  nlohmann::json id;
  std::string method;
  nlohmann::json params;
};
// The request of one line, or the JSON reader's description of why the line is not JSON.
[[nodiscard]] std::expected<ControlRequest, std::string> read_control_request(std::string_view line);

[[nodiscard]] nlohmann::json control_error_response(const nlohmann::json& id, std::int64_t code,
                                                    std::string_view message);
// The value as one line: compact JSON and a line feed.
[[nodiscard]] std::string response_line(const nlohmann::json& response);

// 16 bytes as 32 lowercase hexadecimal digits.
[[nodiscard]] std::string format_token(std::span<const std::uint8_t, 16> bytes);
// Compares every byte whatever differs first, so the time taken tells nothing of the token.
[[nodiscard]] bool tokens_equal(std::string_view expected, std::string_view given) noexcept;

// Collects request lines from received bytes.
class LineReader {
 public:
  explicit LineReader(std::size_t limit = kMaxRequestLine) : limit_(limit) {}
  void feed(std::string_view bytes) { pending_.append(bytes); }
  // The next complete line without its "\n" (and one "\r" before it).
  [[nodiscard]] std::optional<std::string> next_line();
  // What is left at the end of the stream, as a last line.
  [[nodiscard]] std::optional<std::string> last_line();
  // True once a line has grown past the limit without ending.
  [[nodiscard]] bool overflowed() const noexcept;

 private:
  std::size_t limit_;
  std::string pending_;
  std::size_t scanned_ = 0;
};

// The UI thread's answer to a call, or nothing when none came in time.
using ForwardCall = std::function<std::optional<ControlReply>(std::string method, nlohmann::json params)>;

struct ConnectionCounts;

// One connection's protocol state.
class ControlConnection {
 public:
  // The body of a connection's thread: reads request lines through an 8192-byte buffer and
  // answers each until the stream ends, a receive or send fails or a line is not UTF-8.
  static void serve(platform::LoopbackSocket stream, std::string token, ControlSender sender, ConnectionCounts& counts);
  ControlConnection(std::string token, ForwardCall forward) : token_(std::move(token)), forward_(std::move(forward)) {}
  // The response line to one request line; nothing for a blank line.
  [[nodiscard]] std::optional<std::string> answer(std::string_view line);
  [[nodiscard]] bool authenticated() const noexcept { return authenticated_; }

 private:
  std::string token_;
  ForwardCall forward_;
  bool authenticated_ = false;
};

// The refusal of a line longer than the limit.
[[nodiscard]] std::string oversized_line_response();

}  // namespace quirelet::ui::control
