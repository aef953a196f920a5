// "Check for updates…" in the real window with a source the setting names: a server on the
// loopback interface that holds its answer until the test gives it, so the check is running for
// as long as the test needs, whatever the machine's speed.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <mutex>
#include <thread>

#include "quirelet/platform/loopback_socket.hpp"
#include "real_input.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using platform::LoopbackSocket;

// Takes every connection and keeps it open until the test answers it.
class HeldServer {
 public:
  HeldServer() {
    auto listener = LoopbackSocket::listen();
    EXPECT_TRUE(listener.has_value());
    if (!listener) return;
    port_ = listener->local_port().value_or(0);
    thread_ = std::thread([listener = std::move(*listener), this] {
      while (true) {
        auto connection = listener.accept();
        const std::lock_guard lock(mutex_);
        if (stopping_ || !connection) return;
        held_.push_back(std::move(*connection));
      }
    });
  }
  ~HeldServer() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // One last connection of our own wakes the waiting accept.
    (void)LoopbackSocket::connect(port_);
    if (thread_.joinable()) thread_.join();
  }
  HeldServer(const HeldServer&) = delete;
  HeldServer& operator=(const HeldServer&) = delete;

  [[nodiscard]] std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/latest"; }
  [[nodiscard]] std::size_t connections() {
    const std::lock_guard lock(mutex_);
    return held_.size();
  }
  // Answers the connection at `index` with `answer` and closes it.
  void answer(std::size_t index, std::string_view answer) {
    const std::lock_guard lock(mutex_);
    ASSERT_LT(index, held_.size());
    // The request is read first: a connection closed with unread bytes is reset, not answered.
    std::string request;
    std::array<char, 1024> chunk{};
    while (request.find("\r\n\r\n") == std::string::npos) {
      auto got = held_[index].receive(chunk);
      if (!got || *got == 0) break;
      request.append(chunk.data(), *got);
    }
    EXPECT_TRUE(request.starts_with("GET /latest HTTP/1.0\r\n")) << request;
    (void)held_[index].send_all(answer);
    held_[index] = LoopbackSocket();
  }

 private:
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<LoopbackSocket> held_;
  std::thread thread_;
};

class UpdateCheckWindow : public WindowSession {
 protected:
  json update_check() { return ok({"state", "details=true"})["update_check"]; }
  json update_check_when(const std::function<bool(const json&)>& done, const char* what) {
    return state_when([&](const json& s) { return done(s["update_check"]); }, what)["update_check"];
  }
  // A click at the middle of the button of that label drawn last: the window's, over the screen's.
  void press_top(const std::string& label) {
    const json button = once_drawn("Button", label);
    ASSERT_FALSE(button.is_null()) << "no button " << label;
    const json& r = button["rect"];
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  }
  std::filesystem::path web_log() const { return scratch_.path() / "web-pages.txt"; }
  std::vector<std::string> web_pages() const {
    std::vector<std::string> pages;
    std::ifstream in(web_log());
    for (std::string line; std::getline(in, line);) pages.push_back(line);
    return pages;
  }
};

TEST_F(UpdateCheckWindow, ASecondRequestWhileOneRunsStartsNoSecondWorker) {
  HeldServer server;
  start_window({{"QUIRELET_UPDATE_ADDRESS", server.address()},
                {"QUIRELET_STATE_DETAILS", "1"},
                {"QUIRELET_WEB_PAGE_LOG", web_log().string()}});
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(update_check()["state"], "idle");

  command("help.check_updates");
  json check = update_check_when([](const json& c) { return c["state"] == "running"; }, "the check never started");
  EXPECT_EQ(check["window"], true);
  ASSERT_FALSE(once_drawn("Label", "Checking for updates…").is_null());
  // The worker asks once; the window goes away with its Close button while the check runs on.
  for (int i = 0; i < 200 && server.connections() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(server.connections(), 1u);
  press_top("Close");
  check = update_check_when([](const json& c) { return c["window"] == false; }, "Close left the window up");
  EXPECT_EQ(check["state"], "running");

  // Asked again while running: the window comes back over the same check.
  command("help.check_updates");
  check = update_check();
  EXPECT_EQ(check["window"], true);
  EXPECT_EQ(check["state"], "running");
  // The first worker's answer is what finishes the check: a second worker would have replaced
  // the channel it arrives on, and the check would stay running.
  server.answer(0, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n9.9.9\n");
  check = update_check_when([](const json& c) { return c["state"] == "finished"; }, "the answer never arrived");
  EXPECT_EQ(check["latest_version"], "9.9.9") << check.dump();
  EXPECT_EQ(server.connections(), 1u);
  ASSERT_FALSE(once_drawn("Label", "Vellumor 9.9.9 is available.").is_null());
  // The product's page says how to get it; nothing is fetched from the window.
  EXPECT_TRUE(web_pages().empty());
  press_top("Vellumor website");
  for (int i = 0; i < 200 && web_pages().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(web_pages().size(), 1u);
  EXPECT_TRUE(web_pages()[0].starts_with("https://"));

  // Once finished, asking again starts a new check, and a refusal is said in the window.
  command("help.check_updates");
  for (int i = 0; i < 200 && server.connections() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(server.connections(), 2u);
  server.answer(1, "HTTP/1.1 503 Service Unavailable\r\n\r\n");
  check = update_check_when([](const json& c) { return c["state"] == "finished"; }, "the refusal never arrived");
  EXPECT_EQ(check["error"], "the server answered HTTP/1.1 503 Service Unavailable");
  EXPECT_FALSE(once_drawn("Label", "Couldn't check for updates: the server answered HTTP/1.1 503 Service Unavailable")
                   .is_null());
}

// Asked for while a dialog is open, the update check's window comes in front of it at once and
// takes Escape first; the dialog under it then has the keyboard again and takes what is typed.
TEST_F(UpdateCheckWindow, AskedForOverAnOpenDialogItComesInFrontAndTheDialogGetsTheKeysBack) {
  HeldServer server;
  start_window({{"QUIRELET_UPDATE_ADDRESS", server.address()}, {"QUIRELET_STATE_DETAILS", "1"}});
  if (HasFatalFailure() || IsSkipped()) return;
  command("app.preferences");
  state_when([](const json& s) { return s["dialog"] == "Preferences"; }, "the preferences never opened");
  command("help.check_updates");
  EXPECT_EQ(
      update_check_when([](const json& c) { return c["state"] == "running"; }, "the check never started")["window"],
      true);
  json shown;
  for (int i = 0; i < 100 && shown.is_null(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shown = once_drawn("Label", "Checking for updates…");
  }
  EXPECT_FALSE(shown.is_null()) << "the update window waited for the dialog";
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_TRUE(person->tap("Escape").has_value());
  update_check_when([](const json& c) { return c["window"] == false; }, "Escape left the update window open");
  EXPECT_EQ(ok({"state"})["dialog"], "Preferences") << "Escape went to the dialog under the update window";
  const json field = once_drawn("TextInput", "Name on new comments");
  ASSERT_FALSE(field.is_null());
  const json& r = field["rect"];
  ASSERT_TRUE(
      person->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
          .has_value());
  ASSERT_TRUE(person->tap_holding("a", "Control_L").has_value());
  ASSERT_TRUE(person->type("Zed").has_value());
  json typed;
  for (int i = 0; i < 100; ++i) {
    typed = once_drawn("TextInput", "Name on new comments");
    if (!typed.is_null() && typed.value("value", "") == "Zed") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(typed.value("value", ""), "Zed");
}

}  // namespace
}  // namespace quirelet::gui
