/*
 * Talks to a running window over a loopback socket, one JSON object per line in each direction.
 * Opening reads the port and token from a control file, connects, and authenticates through the
 * same call path that later requests use. A call writes its request, then blocks for the next line
 * and takes that as the reply, so replies are paired by order and calls must not overlap. Failures
 * come back as strings in std::expected.
 */
#include "control_connection.hpp"

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>

#include "quirelet/platform/loopback_socket.hpp"

namespace quirelet::gui {

struct ControlConnection::State {
  platform::LoopbackSocket socket;
  // Bytes received but not yet returned; they must survive between calls because a read can end
  // anywhere in a line.
  std::string pending;
  int next_id = 1;

  // Looks in the buffer before reading, so a line that has already arrived costs no receive. With
  // "A\nB" pending it returns "A" and keeps "B" for the next call.
  std::expected<std::string, std::string> next_line() {
    for (;;) {
      if (const auto end = pending.find('\n'); end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
      }
      std::array<char, 65536> buffer{};
      const auto got = socket.receive(buffer);
      if (!got) return std::unexpected(got.error().message());
      if (*got == 0) return std::unexpected(std::string("the window closed the connection"));
      pending.append(buffer.data(), *got);
    }
  }
};

ControlConnection::ControlConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
ControlConnection::ControlConnection(ControlConnection&&) noexcept = default;
ControlConnection& ControlConnection::operator=(ControlConnection&&) noexcept = default;
// Defaulted here, where State is complete, because unique_ptr needs the full type to delete it.
ControlConnection::~ControlConnection() = default;

std::expected<ControlConnection, std::string> ControlConnection::open(const std::filesystem::path& control) {
  std::ifstream in(control);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Parsing without exceptions yields a discarded value on bad input, so a missing, empty or
  // malformed file fails the is_object test below.
  const nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
  if (!file.is_object() || !file.contains("port") || !file["port"].is_number_unsigned() || !file.contains("token")) {
    return std::unexpected(control.string() + ": no port and token");
  }
  auto socket = platform::LoopbackSocket::connect(static_cast<std::uint16_t>(file["port"].get<std::uint64_t>()));
  if (!socket) return std::unexpected(socket.error().message());
  // Set before authenticating, so the wait for that first reply is covered too.
  if (auto limited = socket->set_receive_timeout(std::chrono::seconds(60)); !limited) {
    return std::unexpected(limited.error().message());
  }
  ControlConnection connection(std::make_unique<State>(State{std::move(*socket), {}, 1}));
  // Takes id 1, so the caller's first request carries id 2.
  if (auto auth = connection.call("auth", {{"token", file["token"]}}); !auth) return std::unexpected(auth.error());
  return connection;
}

std::expected<nlohmann::json, std::string> ControlConnection::call(const std::string& method,
                                                                   const nlohmann::json& params) {
  const nlohmann::json request{{"id", state_->next_id++}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
  // dump() without indentation escapes line breaks inside strings, so the appended newline is the
  // only one and ends the message.
  if (auto sent = state_->socket.send_all(request.dump() + "\n"); !sent) return std::unexpected(sent.error().message());
  auto line = state_->next_line();
  if (!line) return std::unexpected(line.error());
  const nlohmann::json response = nlohmann::json::parse(*line, nullptr, false);
  if (!response.is_object()) return std::unexpected("not a response: " + *line);
  if (response.contains("error")) return std::unexpected(response["error"].dump());
  // A reply with neither error nor result counts as success and gives null.
  return response.contains("result") ? response["result"] : nlohmann::json(nullptr);
}

}  // namespace quirelet::gui
