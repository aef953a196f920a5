#pragma once
// The window program's command line and environment choices.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/ui/app/version.hpp"

namespace quirelet::gui {

struct LaunchOptions {
  std::vector<std::string> paths;
  std::vector<std::pair<std::string, std::string>> commands;
  std::optional<std::string> control_file;
  // False until the application creator begins; shared with each creator built for a run.
  std::shared_ptr<bool> creator_started = std::make_shared<bool>(false);
  bool create_images = false;
};

struct PrintVersion {};

// The arguments after the program path.
[[nodiscard]] std::variant<LaunchOptions, PrintVersion> parse_command_line(const std::vector<std::string>& arguments);
[[nodiscard]] std::string decode_file_url(std::string_view argument);

enum class RendererChoice { Auto, Gpu, OpenGl };
// From QUIRELET_RENDERER.
[[nodiscard]] RendererChoice read_renderer_choice();
[[nodiscard]] RendererChoice renderer_choice_of(std::string_view value);

}  // namespace quirelet::gui
