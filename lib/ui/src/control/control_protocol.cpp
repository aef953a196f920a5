/*
 * Speaks the control protocol, JSON-RPC 2.0 with one message per line. LineReader collects
 * received bytes and gives out whole lines; ControlConnection::answer parses one, insists on a
 * successful "auth" first, then passes calls to forward_ and turns the outcome into a response
 * line. The order matters: nesting is checked before parsing, and authentication before
 * forwarding.
 */
#include "quirelet/ui/control/control_protocol.hpp"

#include <algorithm>

#include "quirelet/base/chars.hpp"

namespace quirelet::ui::control {
namespace {

bool blank(std::string_view line) {
  return std::ranges::all_of(line, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Brackets open outside strings; nlohmann's reader has no depth limit of its own.
bool nested_too_deeply(std::string_view text) {
  // In {"a":"[["} the depth reaches 1, since the brackets inside the string do not count. Stray
  // closing brackets may take it below zero; the parser refuses such text afterwards.
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::expected<nlohmann::json, std::string> parse_json_line(std::string_view line) {
  if (nested_too_deeply(line)) return std::unexpected("nesting deeper than " + std::to_string(kMaxNesting) + " levels");
  try {
    return nlohmann::json::parse(line);
  } catch (const nlohmann::json::exception& error) {
    // The reader's text without its "[json.exception.parse_error.101] " tag.
    const std::string_view what = error.what();
    const auto tag_end = what.find("] ");
    return std::unexpected(std::string(tag_end == std::string_view::npos ? what : what.substr(tag_end + 2)));
  }
}

// A missing member, or a request that is not an object, reads as null, so callers need no separate
// check.
nlohmann::json member(const nlohmann::json& request, const char* name) {
  if (!request.is_object()) return nullptr;
  const auto it = request.find(name);
  return it == request.end() ? nlohmann::json(nullptr) : *it;
}

nlohmann::json success(const nlohmann::json& id, nlohmann::json result) {
  return nlohmann::json{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

}  // namespace

std::expected<ControlRequest, std::string> read_control_request(std::string_view line) {
  auto value = parse_json_line(line);
  if (!value) return std::unexpected(std::move(value.error()));
  // A method that is missing or not a string becomes the empty name; only text that does not parse
  // is an error here.
  const nlohmann::json method = member(*value, "method");
  return ControlRequest{member(*value, "id"), method.is_string() ? method.get<std::string>() : std::string(),
                        member(*value, "params")};
}

nlohmann::json control_error_response(const nlohmann::json& id, std::int64_t code, std::string_view message) {
  return nlohmann::json{{"error", {{"code", code}, {"message", message}}}, {"id", id}, {"jsonrpc", "2.0"}};
}

std::string response_line(const nlohmann::json& response) {
  // By default dump throws on invalid UTF-8; here the bad bytes are replaced instead. Line breaks
  // inside strings are escaped, so the one added at the end is the only one in the line.
  return response.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Sixteen bytes become 32 hexadecimal digits.
std::string format_token(std::span<const std::uint8_t, 16> bytes) {
  return base::hex_text(bytes, base::HexCase::Lower);
}

bool tokens_equal(std::string_view expected, std::string_view given) noexcept {
  if (expected.size() != given.size()) return false;
  unsigned difference = 0;
  // Goes through all the characters without stopping at the first difference, so the time taken
  // does not tell how much of the token matched.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(given[i]);
  }
  return difference == 0;
}

std::optional<std::string> LineReader::next_line() {
  // Resumes where the last search stopped, so a long line arriving in pieces is not searched from
  // its start each time.
  const std::size_t end = pending_.find('\n', scanned_);
  if (end == std::string::npos) {
    scanned_ = pending_.size();
    return std::nullopt;
  }
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  // The erase moved the remaining text to the front, so the search starts over.
  scanned_ = 0;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// For the end of the stream: hands out text that no line break ended, once.
std::optional<std::string> LineReader::last_line() {
  if (pending_.empty()) return std::nullopt;
  std::string line = std::move(pending_);
  pending_.clear();
  scanned_ = 0;
  return line;
}

// Meant to be asked after next_line() has run dry, as a complete line still waiting makes it false
// whatever the size.
bool LineReader::overflowed() const noexcept {
  return pending_.find('\n') == std::string::npos && pending_.size() > limit_;
}

std::optional<std::string> ControlConnection::answer(std::string_view line) {
  if (blank(line)) return std::nullopt;
  auto request = read_control_request(line);
  if (!request) return response_line(control_error_response(nullptr, kParseError, "parse error: " + request.error()));
  const nlohmann::json& id = request->id;
  std::string& method = request->method;
  nlohmann::json& params = request->params;
  // A failed attempt changes nothing, so the client may try again. The "auth" line itself is never
  // forwarded.
  if (!authenticated_) {
    const bool good = method == "auth" && params.is_object() && params.contains("token") &&
                      params["token"].is_string() &&
                      tokens_equal(token_, params["token"].get_ref<const std::string&>());
    if (!good) return response_line(control_error_response(id, kNotAuthenticated, "authenticate first: auth {token}"));
    authenticated_ = true;
    return response_line(success(id, {{"ok", true}}));
  }
  // No value means no answer in time, an inner error means the call failed. The id is not moved,
  // as all three responses need it.
  const std::optional<ControlReply> reply = forward_(std::move(method), std::move(params));
  if (!reply) return response_line(control_error_response(id, kNoAnswer, "the app did not answer within 30 s"));
  if (!*reply) return response_line(control_error_response(id, kCallFailed, reply->error()));
  return response_line(success(id, **reply));
}

std::string oversized_line_response() {
  return response_line(control_error_response(
      nullptr, kInvalidRequest, "request line longer than " + std::to_string(kMaxRequestLine) + " bytes"));
}

}  // namespace quirelet::ui::control
