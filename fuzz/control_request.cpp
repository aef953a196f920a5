// Arbitrary bytes through the control channel's line reader and request handling, as a
// connection would feed them: whatever arrives, every answer is one line of valid JSON that is
// a JSON-RPC response, and nothing reaches the window before the token was given.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/control/control_protocol.hpp"

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;
// Small, so that inputs reach the oversized-line refusal too.
constexpr std::size_t kLineLimit = 4096;
const std::string kToken = "0123456789abcdef0123456789abcdef";

void check_response(const std::string& line) {
  if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) __builtin_trap();
  const auto value = nlohmann::json::parse(line, nullptr, false);
  if (value.is_discarded() || !value.is_object() || value.value("jsonrpc", "") != "2.0") __builtin_trap();
  if (value.contains("error") == value.contains("result")) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  using namespace quirelet::ui::control;
  bool forwarded_before_auth = false;
  ControlConnection* current = nullptr;
  ControlConnection session(kToken, [&](std::string method, nlohmann::json params) -> std::optional<ControlReply> {
    if (current == nullptr || !current->authenticated()) forwarded_before_auth = true;
    // Answers of every kind the UI thread can give, chosen by the method.
    if (method.empty()) return std::nullopt;
    if (method.size() % 2 == 0) return ControlReply(std::unexpected("failed: " + method));
    return ControlReply(nlohmann::json{{"method", method}, {"params", std::move(params)}});
  });
  current = &session;
  LineReader reader(kLineLimit);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Fed in pieces, the way receives split a stream.
  for (std::size_t at = 0; at < bytes.size(); at += 97) {
    reader.feed(bytes.substr(at, 97));
    while (auto line = reader.next_line()) {
      if (!quirelet::base::is_valid_utf8(std::span(reinterpret_cast<const std::uint8_t*>(line->data()), line->size())))
        return 0;
      if (auto answer = session.answer(*line)) check_response(*answer);
    }
    if (reader.overflowed()) {
      check_response(oversized_line_response());
      return 0;
    }
  }
  if (auto last = reader.last_line()) {
    if (quirelet::base::is_valid_utf8(std::span(reinterpret_cast<const std::uint8_t*>(last->data()), last->size()))) {
      if (auto answer = session.answer(*last)) check_response(*answer);
    }
  }
  if (forwarded_before_auth) __builtin_trap();
  return 0;
}
