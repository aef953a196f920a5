/*
 * Starts the program: logging first, then the command line, the settings folder and its log file,
 * and last the window. Records made before the log file opens wait in the logger, which is why it
 * can be installed ahead of everything else. Failures of the icon or log file are only warned
 * about, while a failed window run gives exit status 1.
 */
#include "gui_main.hpp"

#include <cstdio>
#include <cstdlib>
#include <variant>

#include "app_icon.hpp"
#include "create_app.hpp"
#include "gui_logger.hpp"
#include "launch_options.hpp"
#include "portable.hpp"
#include "quirelet/base/log.hpp"

namespace quirelet::gui {
namespace {

// Tests may have every frame count as though it took that long, as frames do on a machine too
// loaded to draw quickly; anything unusable keeps the real time between frames.
std::optional<double> frame_time_from_environment() {
  const char* text = std::getenv("QUIRELET_FRAME_SECONDS");
  if (text == nullptr) return std::nullopt;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // The whole text must be a number, so "0.05s" is refused. The range test is written negated so
  // that NaN, for which both comparisons are false, is refused too.
  if (end == text || *end != '\0' || !(seconds >= 0.001 && seconds <= 1)) return std::nullopt;
  return seconds;
}

ui::shell::WindowOptions build_window_options(const std::optional<std::filesystem::path>& folder) {
  ui::shell::WindowOptions options;
  options.title = "Vellumor";
  options.inner_size = {1440, 920};
  options.min_inner_size = {820, 520};
  options.drag_and_drop = true;
  options.app_id = "org.vellumor.Vellumor";
  options.persistence_folder = folder;
  options.fixed_frame_time = frame_time_from_environment();
  // A missing icon doesn't stop the window from opening.
  if (auto icon = ui::shell::decode_png(app_icon_png())) {
    options.icon = std::move(*icon);
  } else {
    base::log(base::LogLevel::Warn, "Vellumor", "app icon: " + icon.error());
  }
  return options;
}

}  // namespace

int gui_main(const std::vector<std::string>& arguments) {
  auto logger = std::make_shared<GuiLogger>(LogFilter::parse(log_filter_text()));
  const bool own_logger = install_gui_logger(logger);
  install_panic_hook(logger);
  base::set_log_thread_name("main");
  auto parsed = parse_command_line(arguments);
  // Leaving here, before the settings folder is looked up, means that asking for the version
  // neither rotates nor creates log files.
  if (std::holds_alternative<PrintVersion>(parsed)) {
    std::printf("%s\n", kVersionLine.data());
    return 0;
  }
  LaunchOptions options = std::get<LaunchOptions>(std::move(parsed));
  const auto folder = settings_folder(portable_state());
  // When another sink was already in place this logger receives no records from the facade, so it
  // gets no file.
  if (own_logger && folder) logger->open_log_file(*folder);
  // Only the OpenGL painter exists on this platform; every choice runs it.
  (void)read_renderer_choice();
  const ui::shell::WindowOptions window = build_window_options(folder);
  // The creator holds the options by reference; they are a local of this function and outlive the
  // run call.
  auto result = ui::shell::run(window, [&options](ui::shell::CreationContext& context) {
    return std::unique_ptr<ui::shell::Application>(create_app(options, context));
  });
  if (!result) {
    base::log(base::LogLevel::Error, "Vellumor", result.error().message);
    std::fprintf(stderr, "Error: %s\n", result.error().message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace quirelet::gui
