#pragma once
// Replays a script of synthetic input against the running window and writes what tests read
// back: the widget tree as JSON and window pictures as PNG. A script is a JSON array of steps,
// each one object:
//   {"move": [x, y]}            {"click": [x, y]} (optional "button")
//   {"click_label": "OK"}       {"click_id": "4096"}      (accessibility clicks)
//   {"click_center": "OK"}      a pointer click at the centre of the widget so labelled
//   {"key": "Enter", "modifiers": ["cmd"]}                {"type": "text"}
//   {"drag": {"from": [x, y], "to": [x, y], "steps": 8}} (optional "modifiers"); "from_label"
//                               starts at a widget's centre, "by": [dx, dy] gives the end
//   {"frames": n}               wait n frames
//   {"inspect": "file.json"}    {"screenshot": "file.png", "region": [l, t, r, b]}
//   {"call": "ui.method", "params": {...}, "reply": "file.json"}   a control call, as a
//                               connection would send it; the script waits for its reply
//   {"close": true}
// Each step waits until the input of the one before has been handled.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "quirelet/ui/control/control_bridge.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::ui::kit {

class ScriptPlayer {
 public:
  [[nodiscard]] static std::expected<ScriptPlayer, std::string> load(const std::filesystem::path& file);
  [[nodiscard]] static std::expected<ScriptPlayer, std::string> from_json(nlohmann::json steps);

  // Runs at the start of a frame's update: the tree is the last complete frame's.
  void advance(shell::Context& context, const AccessTree& tree);
  [[nodiscard]] bool finished() const noexcept {
    return next_ >= steps_.size() && !awaiting_screenshot_ && !awaiting_reply_;
  }
  // Where "call" steps send their calls.
  void set_control_calls(std::shared_ptr<control::ControlCalls> calls) { calls_ = std::move(calls); }

 private:
  explicit ScriptPlayer(nlohmann::json steps) : steps_(std::move(steps)) {}
  // Starts one step; false when it must wait for later frames.
  std::expected<void, std::string> start(const nlohmann::json& step, shell::Context& context, const AccessTree& tree);

  nlohmann::json steps_;
  std::size_t next_ = 0;
  std::uint64_t input_target_ = 0;
  std::uint64_t wait_until_frame_ = 0;
  std::optional<std::string> awaiting_screenshot_;
  std::optional<std::array<double, 4>> screenshot_region_;
  std::uint64_t screenshot_number_ = 0;
  std::shared_ptr<control::ControlCalls> calls_;
  std::optional<std::pair<std::future<control::ControlReply>, std::string>> awaiting_reply_;
};

}  // namespace quirelet::ui::kit
