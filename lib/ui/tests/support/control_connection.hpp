#pragma once
// One lasting connection to a running window's control channel, for tests that make many calls:
// the same requests the command-line program's `ui` sends, without starting it for each.
#include <expected>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace quirelet::gui {

class ControlConnection {
 public:
  // Connects to the window whose control file is `control` and authenticates.
  [[nodiscard]] static std::expected<ControlConnection, std::string> open(const std::filesystem::path& control);
  ControlConnection(ControlConnection&&) noexcept;
  ControlConnection& operator=(ControlConnection&&) noexcept;
  ~ControlConnection();

  // The result of one call, or the error the window answered with.
  [[nodiscard]] std::expected<nlohmann::json, std::string> call(const std::string& method,
                                                                const nlohmann::json& params);

 private:
  struct State;
  explicit ControlConnection(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quirelet::gui
