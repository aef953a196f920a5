#pragma once
// Asking for the latest version on a thread of its own. The source is the address a setting
// names (QUIRELET_UPDATE_ADDRESS); without that setting there is none and the help command opens
// the product's page instead. The answer is read as text and shown: nothing it names is
// downloaded, run or installed.
#include <expected>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

// The latest version the source named, or why it named none.
struct UpdateResult {
  std::optional<std::string> latest_version;
  std::string error;
};

// The component that asks for the latest version: a plain HTTP GET of its address, whose answer's
// first line is the version. Only addresses on this machine's loopback interface are reached:
// the window has no client for the open network or for encrypted connections.
class UpdateSource {
 public:
  explicit UpdateSource(std::string address) : address_(std::move(address)) {}
  // The source the environment's setting names; none when the setting is unset or empty.
  [[nodiscard]] static std::optional<UpdateSource> from_environment();
  // Blocks for the connection's round trip (at most 20 seconds of silence).
  [[nodiscard]] UpdateResult latest_version() const;
  [[nodiscard]] const std::string& address() const noexcept { return address_; }

 private:
  std::string address_;
};

// The one-shot channel's receiving end: a result, or the sender gone without one.
using UpdateReceiver = std::future<UpdateResult>;

struct UpdateIdle {};
struct UpdateRunning {
  UpdateReceiver receiver;
};
struct UpdateFinished {
  UpdateResult result;
};
struct UpdateFailed {
  std::string text;
};
using UpdateCheckState = std::variant<UpdateIdle, UpdateRunning, UpdateFinished, UpdateFailed>;

// Starts the worker that asks `source` and sends its one result, then asks `window` for a
// repaint. Returns the receiving end; the error when the thread could not be started.
[[nodiscard]] std::expected<UpdateReceiver, std::string> start_update_check(
    std::shared_ptr<const UpdateSource> source, std::shared_ptr<ui::shell::UiHandle> window);

// Looks at a running check's channel without waiting: a result finishes it, a sender gone without
// one fails it, an empty channel leaves it running. Other states are left as they are.
void poll_update_check(UpdateCheckState& state);

// "idle", "running", "finished" or "failed".
[[nodiscard]] std::string_view update_check_name(const UpdateCheckState& state) noexcept;

}  // namespace quirelet::gui
