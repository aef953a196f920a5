#include "quirelet/ui/control/control_server.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/platform/file_write.hpp"
#include "quirelet/platform/loopback_socket.hpp"
#include "quirelet/platform/secure_random.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/ui/control/control_protocol.hpp"

namespace quirelet::ui::control {
namespace {

constexpr auto kAnswerLimit = std::chrono::seconds(30);
constexpr std::size_t kReadBuffer = 8192;

std::optional<ControlReply> forward(const ControlSender& sender, std::string method, nlohmann::json params) {
  std::future<ControlReply> reply = forward_control_call(sender, std::move(method), std::move(params));
  if (reply.wait_for(kAnswerLimit) != std::future_status::ready) return std::nullopt;
  // A reply end let go of unanswered leaves the future broken: the caller is told, as after the
  // time limit, that no answer came, and the connection stays usable.
  try {
    return reply.get();
  } catch (const std::future_error&) {
    return std::nullopt;
  }
}

bool valid_utf8(std::string_view line) {
  return base::is_valid_utf8(base::byte_view(line));
}

// Answers one line; false when the connection must end.
bool serve_line(const platform::LoopbackSocket& stream, ControlConnection& session, const std::string& line) {
  // Text that is not UTF-8 is not a request of this protocol: the peer is dropped unanswered.
  if (!valid_utf8(line)) return false;
  const std::optional<std::string> response = session.answer(line);
  return !response || stream.send_all(*response).has_value();
}

std::string too_many_connections() {
  return response_line(control_error_response(
      nullptr, kInvalidRequest, "too many control connections (" + std::to_string(kMaxConnections) + ")"));
}

}  // namespace

// Connections that have authenticated, served at the same time; those still waiting to
// authenticate are not counted and never timed out: they may try again as often as they like.
struct ConnectionCounts {
  std::atomic<int> authenticated{0};
};

void ControlConnection::serve(platform::LoopbackSocket stream, std::string token, ControlSender sender,
                              ConnectionCounts& counts) {
  ControlConnection session(std::move(token), [&sender](std::string method, nlohmann::json params) {
    return forward(sender, std::move(method), std::move(params));
  });
  // An authenticated slot is taken before a waiting connection's line is answered, so the cap
  // holds even when many authenticate at once; the slot goes back when the line did not
  // authenticate.
  const auto serve = [&](const std::string& line) {
    if (session.authenticated()) return serve_line(stream, session, line);
    if (counts.authenticated.fetch_add(1) >= kMaxConnections) {
      counts.authenticated.fetch_sub(1);
      (void)stream.send_all(too_many_connections());
      return false;
    }
    const bool go_on = serve_line(stream, session, line);
    if (!session.authenticated()) counts.authenticated.fetch_sub(1);
    return go_on;
  };
  LineReader reader;
  std::array<char, kReadBuffer> buffer{};
  bool ended = false;
  while (!ended) {
    const auto got = stream.receive(buffer);
    if (!got || *got == 0) {
      ended = got.has_value();
      break;
    }
    reader.feed(std::string_view(buffer.data(), *got));
    while (auto line = reader.next_line()) {
      if (!serve(*line)) {
        if (session.authenticated()) counts.authenticated.fetch_sub(1);
        return;
      }
    }
    if (reader.overflowed()) {
      (void)stream.send_all(oversized_line_response());
      break;
    }
  }
  if (ended) {
    if (auto last = reader.last_line()) (void)serve(*last);
  }
  if (session.authenticated()) counts.authenticated.fetch_sub(1);
}

namespace {

void accept_control_connections(const platform::LoopbackSocket& listener, const std::string& token,
                                const ControlSender& sender) {
  auto counts = std::make_shared<ConnectionCounts>();
  for (;;) {
    auto stream = listener.accept();
    if (!stream) {
      // A failed accept (a peer that gave up, descriptors running out) leaves the server up.
      ::usleep(10'000);
      continue;
    }
    if (counts->authenticated.load() >= kMaxConnections) {
      (void)stream->send_all(too_many_connections());
      continue;
    }
    auto shared_stream = std::make_shared<platform::LoopbackSocket>(std::move(*stream));
    auto thread = platform::Thread::spawn("Quirelet-control-conn", platform::Thread::kDefaultStackSize,
                                          [shared_stream, token, sender, counts] {
                                            ControlConnection::serve(std::move(*shared_stream), token, sender, *counts);
                                          });
    // A thread that cannot start leaves the stream to close, which the client sees as the end.
    if (thread) thread->detach();
  }
}

}  // namespace

std::expected<ControlServerInfo, std::string> start_control_server(ControlSender sender) {
  auto listener = platform::LoopbackSocket::listen();
  if (!listener) return std::unexpected(listener.error().message());
  auto port = listener->local_port();
  if (!port) return std::unexpected(port.error().message());
  std::array<std::uint8_t, 16> bytes{};
  if (!platform::fill_secure_random(bytes)) return std::unexpected(std::string("unexpected situation"));
  ControlServerInfo info{format_token(bytes), *port};
  auto shared_listener = std::make_shared<platform::LoopbackSocket>(std::move(*listener));
  auto thread = platform::Thread::spawn("Quirelet-control", platform::Thread::kDefaultStackSize,
                                        [shared_listener, token = info.token, sender = std::move(sender)] {
                                          accept_control_connections(*shared_listener, token, sender);
                                        });
  if (!thread) return std::unexpected(thread.error().message());
  thread->detach();
  return info;
}

std::expected<void, std::string> write_control_file(const std::filesystem::path& file,
                                                    const ControlServerInfo& server) {
  // Written by hand: the members go in the order "pid", "port", "token".
  const std::string text = "{\"pid\":" + std::to_string(::getpid()) + ",\"port\":" + std::to_string(server.port) +
                           ",\"token\":\"" + server.token + "\"}";
  if (!file.has_filename()) return std::unexpected(std::string("not a file name"));
  // The token is a secret: the file stays the owner's.
  auto written = platform::write_file_atomically(file, base::byte_view(text), platform::kOwnerOnly,
                                                 platform::ExistingFile::Replace, platform::CopyName::Control);
  if (written) return {};
  // The caller names the control file; the text says what went wrong with it.
  if (written.error().error == platform::temporary_names_taken())
    return std::unexpected(std::string("no free name for the control file's temporary copy"));
  return std::unexpected(written.error().error.message());
}

}  // namespace quirelet::ui::control
