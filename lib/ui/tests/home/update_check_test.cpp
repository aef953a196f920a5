// Asking a server on the loopback interface for the latest version, and the frame's look at the
// worker's one-shot channel: each over real sockets and real threads.
#include "home/update_check.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "quirelet/platform/loopback_socket.hpp"

namespace quirelet::gui {
namespace {

using platform::LoopbackSocket;

// Serves one connection with `answer` (nothing at all when empty), then closes it.
class OneAnswerServer {
 public:
  explicit OneAnswerServer(std::string answer) {
    auto listener = LoopbackSocket::listen();
    EXPECT_TRUE(listener.has_value());
    if (!listener) return;
    port_ = listener->local_port().value_or(0);
    thread_ = std::thread([listener = std::move(*listener), answer = std::move(answer), this]() mutable {
      auto connection = listener.accept();
      if (!connection) return;
      std::array<char, 4096> chunk{};
      // The request ends with its empty line.
      while (request_.find("\r\n\r\n") == std::string::npos) {
        auto got = connection->receive(chunk);
        if (!got || *got == 0) break;
        request_.append(chunk.data(), *got);
      }
      if (!answer.empty()) (void)connection->send_all(answer);
    });
  }
  ~OneAnswerServer() {
    if (thread_.joinable()) thread_.join();
  }
  OneAnswerServer(const OneAnswerServer&) = delete;
  OneAnswerServer& operator=(const OneAnswerServer&) = delete;

  [[nodiscard]] std::string address(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  // What the source sent; read once the source has its answer.
  [[nodiscard]] std::string request() {
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  std::uint16_t port_ = 0;
  std::string request_;
  std::thread thread_;
};

TEST(UpdateSource, ReadsTheVersionLineOfAnOkAnswerAndSaysWhyOtherwise) {
  const struct {
    std::string answer;
    std::optional<std::string> version;
    std::string error;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n 0.2.0 \r\nnotes\n", "0.2.0", ""},
      {"HTTP/1.0 200 OK\r\n\r\n1.0.0-beta+7", "1.0.0-beta+7", ""},
      {"HTTP/1.1 404 Not Found\r\n\r\nnothing", std::nullopt, "the server answered HTTP/1.1 404 Not Found"},
      {"HTTP/1.1 200 OK\r\n\r\n<html>new!</html>\n", std::nullopt, "the answer names no version"},
      {"HTTP/1.1 200 OK\r\n\r\n", std::nullopt, "the answer names no version"},
      {"", std::nullopt, "the server closed the connection without an answer"},
  };
  for (const auto& c : cases) {
    OneAnswerServer server(c.answer);
    const UpdateResult result = UpdateSource(server.address("/latest.txt")).latest_version();
    EXPECT_EQ(result.latest_version, c.version) << c.answer;
    EXPECT_EQ(result.error, c.error) << c.answer;
    EXPECT_TRUE(server.request().starts_with("GET /latest.txt HTTP/1.0\r\n")) << c.answer;
  }
}

TEST(UpdateSource, AsksNoAddressOffThisMachine) {
  for (const char* address : {"https://127.0.0.1:8080/latest", "http://example.org:80/latest", "http://127.0.0.1/x",
                              "http://127.0.0.1:0/x", "http://127.0.0.1:99999/x", "http://127.0.0.1:80/a b"}) {
    const UpdateResult result = UpdateSource(address).latest_version();
    EXPECT_FALSE(result.latest_version.has_value()) << address;
    EXPECT_FALSE(result.error.empty()) << address;
  }
}

TEST(UpdateCheckPoll, TakesTheResultOrTheClosedChannelAndNeverWaits) {
  // Nothing sent yet: the check stays running.
  std::promise<UpdateResult> waiting;
  UpdateCheckState state = UpdateRunning{waiting.get_future()};
  poll_update_check(state);
  EXPECT_EQ(update_check_name(state), "running");
  // The worker's result finishes it.
  std::thread([&waiting] { waiting.set_value({"3.1.4", {}}); }).join();
  poll_update_check(state);
  ASSERT_EQ(update_check_name(state), "finished");
  EXPECT_EQ(std::get<UpdateFinished>(state).result.latest_version, "3.1.4");
  // A worker that ends without sending fails the check; polling again changes nothing.
  {
    std::promise<UpdateResult> dropped;
    state = UpdateRunning{dropped.get_future()};
    std::thread([sender = std::move(dropped)] {}).join();
  }
  poll_update_check(state);
  ASSERT_EQ(update_check_name(state), "failed");
  EXPECT_EQ(std::get<UpdateFailed>(state).text, "the update check stopped unexpectedly");
  poll_update_check(state);
  EXPECT_EQ(update_check_name(state), "failed");
}

}  // namespace
}  // namespace quirelet::gui
