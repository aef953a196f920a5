#pragma once
// The control channel's server: a listener on 127.0.0.1 whose thread "Quirelet-control" accepts
// connections, each served by its own thread "Quirelet-control-conn" that authenticates it with
// the run's token and hands its calls to the UI thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "quirelet/ui/control/control_bridge.hpp"

namespace quirelet::ui::control {

struct ControlServerInfo {
  std::string token;
  std::uint16_t port = 0;
};

// Authenticated connections served at the same time; a further one is refused and closed.
// Connections still waiting to authenticate are not limited.
inline constexpr int kMaxConnections = 16;

// Starts the listener and its thread, which run until the process ends.
[[nodiscard]] std::expected<ControlServerInfo, std::string> start_control_server(ControlSender sender);

// {"pid", "port", "token"} written atomically through a copy ".{name}.{16 hex digits}.tmp",
// readable by the owner only. The error is the reason alone: "not a file name", "no free name for
// the control file's temporary copy" or the system's text.
[[nodiscard]] std::expected<void, std::string> write_control_file(const std::filesystem::path& file,
                                                                  const ControlServerInfo& server);

}  // namespace quirelet::ui::control
