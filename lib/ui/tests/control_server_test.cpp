// The control channel's server on real loopback sockets: connections that have not
// authenticated stay open and may try again at any time, idle ones do not keep the token holder
// out, and authenticated ones keep their own cap.
#include "quirelet/ui/control/control_server.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/platform/loopback_socket.hpp"
#include "quirelet/ui/control/control_bridge.hpp"
#include "window_harness.hpp"

namespace quirelet::ui::control {
namespace {

using platform::LoopbackSocket;

// Every wait on the server is bounded.
constexpr std::chrono::seconds kWaitBound{20};

struct Server {
  ControlServerInfo info;
};

Server start(std::shared_ptr<ControlCalls> calls = std::make_shared<ControlCalls>(nullptr)) {
  auto started = start_control_server(std::move(calls));
  EXPECT_TRUE(started.has_value());
  return {started.value_or(ControlServerInfo{})};
}

LoopbackSocket connect(const Server& server) {
  auto stream = LoopbackSocket::connect(server.info.port);
  EXPECT_TRUE(stream.has_value());
  if (stream) {
    EXPECT_TRUE(stream->set_receive_timeout(kWaitBound).has_value());
  }
  return stream ? std::move(*stream) : LoopbackSocket{};
}

// What the server sends until it has sent one whole line, or closes, or the bound passes.
std::string read_line(const LoopbackSocket& stream) {
  std::string text;
  std::array<char, 512> buffer{};
  while (text.find('\n') == std::string::npos) {
    const auto got = stream.receive(buffer);
    if (!got || *got == 0) break;
    text.append(buffer.data(), *got);
  }
  return text;
}

std::string auth_line(const Server& server) {
  return R"({"id":1,"method":"auth","params":{"token":")" + server.info.token + "\"}}\n";
}

// True when the server closed the connection (a receive ends the stream) within the bound.
bool closed_by_server(const LoopbackSocket& stream) {
  std::array<char, 64> buffer{};
  const auto got = stream.receive(buffer);
  return got.has_value() && *got == 0;
}

TEST(ControlServerTest, WaitingConnectionsStayOpenAndMayTryAgainLater) {
  const Server server = start();
  // More idle connections than the authenticated cap: none of them keeps the token holder out.
  std::vector<LoopbackSocket> idle;
  for (int i = 0; i < kMaxConnections + 4; ++i) idle.push_back(connect(server));
  const LoopbackSocket holder = connect(server);
  ASSERT_TRUE(holder.send_all(auth_line(server)).has_value());
  EXPECT_NE(read_line(holder).find(R"("result":{"ok":true})"), std::string::npos);

  // A line begun at once and finished seconds later, and a wrong token after a long pause, are
  // still answered; a correct token after that gets in.
  ASSERT_TRUE(idle[0].send_all(R"({"id":1,"met)").has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(6500));
  ASSERT_TRUE(idle[0]
                  .send_all(R"(hod":"auth","params":{"token":"0"}})"
                            "\n")
                  .has_value());
  EXPECT_NE(read_line(idle[0]).find("authenticate first: auth {token}"), std::string::npos);
  ASSERT_TRUE(idle[0].send_all(auth_line(server)).has_value());
  EXPECT_NE(read_line(idle[0]).find(R"("result":{"ok":true})"), std::string::npos);
  ASSERT_TRUE(idle.back().send_all(auth_line(server)).has_value());
  EXPECT_NE(read_line(idle.back()).find(R"("result":{"ok":true})"), std::string::npos);
}

TEST(ControlServerTest, AuthenticatedConnectionsKeepTheirCap) {
  const Server server = start();
  std::vector<LoopbackSocket> served;
  const auto authenticate = [&] {
    served.push_back(connect(server));
    ASSERT_TRUE(served.back().send_all(auth_line(server)).has_value());
    ASSERT_NE(read_line(served.back()).find(R"("ok":true)"), std::string::npos) << served.size();
  };
  for (int i = 0; i < kMaxConnections; ++i) authenticate();
  // Each is still answered (a line that is no request needs no window).
  for (const LoopbackSocket& stream : served) {
    ASSERT_TRUE(stream.send_all("x\n").has_value());
    EXPECT_NE(read_line(stream).find("parse error"), std::string::npos);
  }
  const LoopbackSocket refused = connect(server);
  EXPECT_NE(read_line(refused).find("too many control connections (16)"), std::string::npos);
  EXPECT_TRUE(closed_by_server(refused));
  // A slot given back lets the next one in.
  served.pop_back();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  authenticate();
}

// Once the window's end of the channel is gone, a call waiting for it and every call after it
// are answered at once that the app has closed: the read below gives up long before the
// connection's own 30-second limit.
TEST(ControlServerTest, CallsThatReachNoWindowAreAnsweredThatTheAppHasClosed) {
  auto calls = std::make_shared<ControlCalls>(nullptr);
  const Server server = start(calls);
  std::future<ControlReply> waiting = forward_control_call(calls, "ui.state", nullptr);
  {
    const ControlInbox gone(calls);
  }
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  const ControlReply reply = waiting.get();
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), "the app has closed");

  const LoopbackSocket stream = connect(server);
  ASSERT_TRUE(stream.send_all(auth_line(server)).has_value());
  ASSERT_NE(read_line(stream).find(R"("ok":true)"), std::string::npos);
  ASSERT_TRUE(stream
                  .send_all(R"({"id":2,"method":"ui.state"})"
                            "\n")
                  .has_value());
  const std::string answer = read_line(stream);
  EXPECT_NE(answer.find("the app has closed"), std::string::npos) << answer;
  EXPECT_NE(answer.find("-32000"), std::string::npos) << answer;
}

// A call whose reply end the window lets go of without answering is answered as one that got no
// answer (-32002) instead of taking the program down, and the connection goes on serving.
TEST(ControlServerTest, ACallDroppedUnansweredIsAnsweredThatNoAnswerCame) {
  auto calls = std::make_shared<ControlCalls>(nullptr);
  const Server server = start(calls);
  const LoopbackSocket stream = connect(server);
  ASSERT_TRUE(stream.send_all(auth_line(server)).has_value());
  ASSERT_NE(read_line(stream).find(R"("ok":true)"), std::string::npos);
  ASSERT_TRUE(stream
                  .send_all(R"({"id":3,"method":"ui.state"})"
                            "\n")
                  .has_value());
  std::vector<ControlCall> taken;
  const auto until = std::chrono::steady_clock::now() + kWaitBound;
  while (taken.empty() && std::chrono::steady_clock::now() < until) {
    taken = calls->take_all();
    if (taken.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(taken.size(), 1U);
  EXPECT_EQ(taken.front().method, "ui.state");
  taken.clear();
  const std::string answer = read_line(stream);
  EXPECT_EQ(answer, R"({"error":{"code":-32002,"message":"the app did not answer within 30 s"},"id":3,"jsonrpc":"2.0"})"
                    "\n");
  ASSERT_TRUE(stream.send_all("x\n").has_value());
  EXPECT_NE(read_line(stream).find("parse error"), std::string::npos);
}

// The control file a client reads to connect: one line with the members in byte order, replaced
// in one step, and a path it cannot be written at named by the reason alone.
TEST(ControlFile, HoldsTheConnectionDetailsOrSaysWhyItCannotBeWritten) {
  const testing::ScratchFolder scratch;
  const ControlServerInfo server{"0123456789abcdef0123456789abcdef", 40123};
  const auto file = scratch.path() / "control.json";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "a new file" : "a file already there");
    ASSERT_TRUE(write_control_file(file, server).has_value());
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, "{\"pid\":" + std::to_string(::getpid()) + ",\"port\":40123,\"token\":\"" + server.token + "\"}");
    // No temporary copy is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"control.json"});
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  struct Case {
    std::filesystem::path path;
    std::string error;
  };
  const Case cases[] = {
      {scratch.path() / "", "not a file name"},
      {scratch.path() / "missing" / "control.json", "No such file or directory"},
      {scratch.path() / "control.json" / "inner.json", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto written = write_control_file(c.path, server);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "missing")) << "no folder is made for it";
}

}  // namespace
}  // namespace quirelet::ui::control
