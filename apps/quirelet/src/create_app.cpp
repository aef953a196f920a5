#include "create_app.hpp"

#include "portable.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kTarget = "Vellumor";

}  // namespace

std::unique_ptr<App> create_app(const LaunchOptions& options, ui::shell::CreationContext& context) {
  *options.creator_started = true;
  auto app = std::make_unique<App>(context);
  app->start_home(context.storage);
  if (options.control_file) {
    // Without its channel the window still starts; the log says why.
    if (auto started = app->start_control(*options.control_file); !started) {
      base::log(base::LogLevel::Error, kTarget, "--control " + *options.control_file + ": " + started.error());
    }
  }
  if (const auto& failure = portable_state().failure) {
    app->set_status(ui::fill_placeholders(
        ui::tr("Portable mode is off: {folder} can't be written ({error}). Settings are kept in your user folder "
               "instead."),
        {{"folder", failure->folder.string()}, {"error", failure->error}}));
  }
  if (options.create_images) {
    // The named files become the pages of a new PDF once the create-from-images dialog is confirmed.
    if (auto offered = app->offer_image_files(options.paths); !offered) app->set_status(offered.error());
  } else {
    app->restore_last_session(options.paths);
    for (const std::string& path : options.paths) {
      // A file that can't be opened leaves its notice on the status line.
      if (auto opened = app->open_path(path); !opened) base::log(base::LogLevel::Warn, kTarget, opened.error());
    }
  }
  for (const auto& [name, value] : options.commands) {
    if (auto set = app->set_option(name, value); !set) {
      base::log(base::LogLevel::Warn, kTarget, "--" + name + " " + value + ": " + set.error());
    }
  }
  return app;
}

}  // namespace quirelet::gui
