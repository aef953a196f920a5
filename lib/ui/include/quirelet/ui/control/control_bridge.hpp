#pragma once
// The UI thread's end of the control channel: connection threads hand over calls and wait for
// their replies; each frame's update carries the calls out on the UI thread. A screenshot is
// answered once the toolkit has delivered the picture, synthetic input once its batches have
// passed through frames; both give up after 5 seconds.
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/ui/shell/screenshot.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::ui::control {

// A JSON value, or the error text the connection turns into a JSON-RPC error.
using ControlReply = std::expected<nlohmann::json, std::string>;

struct ControlCall {
  std::string method;
  nlohmann::json params;
  // Set once; a connection that gave up simply never reads it.
  std::promise<ControlReply> reply;
};

// The answer to a call that reaches no window any more.
inline constexpr std::string_view kAppClosed = "the app has closed";

class ControlCalls;
// The sending end of the call channel: the control thread holds one and each connection thread
// a copy; the window's ControlInbox holds the receiving end. Sending wakes the window.
using ControlSender = std::shared_ptr<ControlCalls>;

// The channel from the connection threads to the UI thread.
class ControlCalls {
 public:
  explicit ControlCalls(std::shared_ptr<shell::UiHandle> wake) : wake_(std::move(wake)) {}
  [[nodiscard]] std::vector<ControlCall> take_all();
  // The window's end is gone: the calls waiting and every later one are answered kAppClosed.
  void close();

 private:
  friend std::future<ControlReply> forward_control_call(const ControlSender& sender, std::string method,
                                                        nlohmann::json params);
  std::shared_ptr<shell::UiHandle> wake_;
  std::mutex mutex_;
  std::deque<ControlCall> calls_;
  bool closed_ = false;
};

// Hands a call to the UI thread and gives the reply to wait on; never blocks.
[[nodiscard]] std::future<ControlReply> forward_control_call(const ControlSender& sender, std::string method,
                                                             nlohmann::json params);

// What the window-automation handler decided for one call.
struct Reply {
  nlohmann::json value;
};
struct Failed {
  std::string error;
};
// Answer once `batches` more synthetic input batches (queued by the handler) have been fed and
// one frame more has run, so the window has reacted to the last of them.
struct AfterInput {
  nlohmann::json value;
  std::uint64_t batches = 0;
};
struct Screenshot {
  std::optional<shell::PointRegion> region;
};
using ControlOutcome = std::variant<Reply, Failed, AfterInput, Screenshot>;
using ControlHandler = std::function<ControlOutcome(const ControlCall&, shell::Context&)>;

inline constexpr double kReplyLimitSeconds = 5.0;

// The text of a reply that waited too long for the window ("the screenshot", "handling the input").
[[nodiscard]] std::string timeout_error(std::string_view subject);
// The screenshot reply: {"png_base64", "width", "height", "pixels_per_point"}.
[[nodiscard]] ControlReply complete_screenshot(const shell::Image& image,
                                               const std::optional<shell::PointRegion>& region, double ppp);

class ControlInbox {
 public:
  explicit ControlInbox(std::shared_ptr<ControlCalls> calls) : calls_(std::move(calls)) {}
  ControlInbox(const ControlInbox&) = delete;
  ControlInbox& operator=(const ControlInbox&) = delete;
  // Whatever still waits, and whatever comes later, is answered kAppClosed at once rather than
  // after the connection's own limit.
  ~ControlInbox();
  // One frame's step: finishes pending replies, then carries out every waiting call.
  void run_control_calls(shell::Context& context, const ControlHandler& handler);
  [[nodiscard]] std::size_t pending() const noexcept { return pending_.size(); }

 private:
  struct AwaitScreenshot {
    std::uint64_t number;
    std::optional<shell::PointRegion> region;
  };
  struct AwaitInput {
    nlohmann::json value;
    std::uint64_t target;
    std::uint64_t frame;
  };
  struct PendingReply {
    std::promise<ControlReply> reply;
    double requested;
    std::variant<AwaitScreenshot, AwaitInput> kind;
  };
  std::shared_ptr<ControlCalls> calls_;
  std::vector<PendingReply> pending_;
  std::uint64_t next_screenshot_ = 1;
};

// The window's side of the control channel as a start with a control file sets it up: the inbox
// the update step serves, and for the server the sending end, which wakes the window through
// `ui`. The toolkit takes no plug-ins: the kit records every frame's widget tree and the shell
// feeds queued input one batch a frame by themselves, so only the channel is made here.
struct InstalledControl {
  std::unique_ptr<ControlInbox> inbox;
  ControlSender sender;
};
[[nodiscard]] InstalledControl install_control_plugin(std::shared_ptr<shell::UiHandle> ui);

}  // namespace quirelet::ui::control
