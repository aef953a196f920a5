#include "app/app.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/app/start.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kTarget = "Vellumor";

}  // namespace

std::unique_ptr<ui::shell::Application> start_application(const StartRequest& request,
                                                          ui::shell::CreationContext& context) {
  auto app = std::make_unique<App>(context);
  app->start_home(context.storage, request.recovery_folder);
  if (request.control_file) {
    // Without its channel the window still starts; the log says why.
    if (auto started = app->start_control(*request.control_file); !started) {
      base::log(base::LogLevel::Error, kTarget, "--control " + *request.control_file + ": " + started.error());
    } else {
      base::log(base::LogLevel::Info, kTarget,
                "UI control channel on 127.0.0.1:" + std::to_string(*started) + " (connection details in " +
                    *request.control_file + ")");
    }
  }
  app->offer_recovery();
  if (const auto& notice = request.portable_notice) {
    app->set_status_text(ui::fill_placeholders(
        ui::tr("Portable mode is off: {folder} can't be written ({error}). Settings are kept in your user folder "
               "instead."),
        {{"folder", base::utf8_lossy(base::byte_view(notice->folder.native()))}, {"error", notice->error}}));
  }
  if (request.create_images) {
    // The named files become the pages of a new PDF once the create-from-images dialog is confirmed.
    if (auto offered = app->offer_image_files(request.paths); !offered) app->set_status_text(offered.error());
  } else {
    app->restore_last_session(request.paths);
    for (const std::string& path : request.paths) {
      // A file that can't be opened leaves its notice on the status line.
      if (auto opened = app->open_path(path); !opened) base::log(base::LogLevel::Warn, kTarget, opened.error());
    }
  }
  for (const auto& [name, value] : request.commands) {
    if (auto set = ControlOptionParser{*app}(name, value); !set) {
      base::log(base::LogLevel::Warn, kTarget, "--" + name + " " + value + ": " + set.error());
    }
  }
  return app;
}

}  // namespace quirelet::gui
