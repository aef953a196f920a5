#include "home/update_check.hpp"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <expected>

#include "quirelet/platform/loopback_socket.hpp"
#include "quirelet/platform/thread.hpp"

namespace quirelet::gui {
namespace {

// More than any version line needs; a longer answer is cut off here rather than read on.
constexpr std::size_t kAnswerLimit = 64 * 1024;

struct LoopbackAddress {
  std::uint16_t port = 0;
  std::string path;
};

std::expected<LoopbackAddress, std::string> loopback_address(std::string_view address) {
  std::string_view rest;
  for (const std::string_view prefix : {"http://127.0.0.1:", "http://localhost:"}) {
    if (address.starts_with(prefix)) rest = address.substr(prefix.size());
  }
  if (rest.empty()) return std::unexpected("only http addresses on 127.0.0.1 or localhost with a port can be asked");
  const std::size_t slash = rest.find('/');
  const std::string_view digits = rest.substr(0, slash);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || port == 0 || port > 65535) {
    return std::unexpected("the address has no usable port");
  }
  LoopbackAddress parsed{static_cast<std::uint16_t>(port), slash == std::string_view::npos ? "/" : ""};
  if (slash != std::string_view::npos) parsed.path = std::string(rest.substr(slash));
  // The path goes into the request line as it stands: a space or a line break would end it early.
  for (const char c : parsed.path) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return std::unexpected("the address's path is not usable");
  }
  return parsed;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A version is shown as it stands, so only a short line of digits, letters, dots and dashes is
// taken for one.
bool looks_like_version(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  for (const char c : text) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

UpdateResult failure(std::string error) {
  return {std::nullopt, std::move(error)};
}

}  // namespace

std::optional<UpdateSource> UpdateSource::from_environment() {
  const char* address = std::getenv("QUIRELET_UPDATE_ADDRESS");
  if (address == nullptr || *address == '\0') return std::nullopt;
  return UpdateSource(address);
}

UpdateResult UpdateSource::latest_version() const {
  auto address = loopback_address(address_);
  if (!address) return failure(std::move(address.error()));
  auto socket = platform::LoopbackSocket::connect(address->port);
  if (!socket) return failure("couldn't connect: " + socket.error().message());
  if (auto limited = socket->set_receive_timeout(std::chrono::seconds(20)); !limited) {
    return failure("couldn't connect: " + limited.error().message());
  }
  const std::string request = "GET " + address->path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(address->port) +
                              "\r\nConnection: close\r\n\r\n";
  if (auto sent = socket->send_all(request); !sent)
    return failure("couldn't send the request: " + sent.error().message());
  std::string answer;
  std::array<char, 4096> chunk{};
  while (answer.size() < kAnswerLimit) {
    auto got = socket->receive(chunk);
    if (!got) return failure("couldn't read the answer: " + got.error().message());
    if (*got == 0) break;
    answer.append(chunk.data(), *got);
  }
  const std::size_t status_end = answer.find("\r\n");
  const std::string_view status = std::string_view(answer).substr(0, status_end);
  if (answer.empty()) return failure("the server closed the connection without an answer");
  if (!status.starts_with("HTTP/1.") || status.size() < 12 || status.substr(9, 3) != "200") {
    return failure("the server answered " + std::string(trimmed(status.substr(0, 80))));
  }
  const std::size_t body_at = answer.find("\r\n\r\n");
  if (body_at == std::string::npos) return failure("the answer has no body");
  std::string_view body = std::string_view(answer).substr(body_at + 4);
  const std::string_view line = trimmed(body.substr(0, body.find('\n')));
  if (!looks_like_version(line)) return failure("the answer names no version");
  return {std::string(line), {}};
}

std::expected<UpdateReceiver, std::string> start_update_check(std::shared_ptr<const UpdateSource> source,
                                                              std::shared_ptr<ui::shell::UiHandle> window) {
  auto sender = std::make_shared<std::promise<UpdateResult>>();
  UpdateReceiver receiver = sender->get_future();
  // The thread takes no name of its own.
  auto started = platform::Thread::spawn("", platform::Thread::kDefaultStackSize,
                                         [source = std::move(source), sender, window = std::move(window)] {
                                           sender->set_value(source->latest_version());
                                           if (window) window->request_repaint();
                                         });
  if (!started) return std::unexpected("couldn't start the update check: " + started.error().message());
  started->detach();
  return receiver;
}

void poll_update_check(UpdateCheckState& state) {
  auto* running = std::get_if<UpdateRunning>(&state);
  if (running == nullptr || !running->receiver.valid()) return;
  if (running->receiver.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  try {
    state = UpdateFinished{running->receiver.get()};
  } catch (const std::future_error&) {
    // The worker ended before it sent anything: its sending end went with it.
    state = UpdateFailed{"the update check stopped unexpectedly"};
  }
}

std::string_view update_check_name(const UpdateCheckState& state) noexcept {
  switch (state.index()) {
    case 1: return "running";
    case 2: return "finished";
    case 3: return "failed";
    default: return "idle";
  }
}

}  // namespace quirelet::gui
