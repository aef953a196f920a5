#include "create_app.hpp"

#include "portable.hpp"
#include "quirelet/ui/app/start.hpp"

namespace quirelet::gui {

std::unique_ptr<ui::shell::Application> create_app(const LaunchOptions& options, ui::shell::CreationContext& context) {
  *options.creator_started = true;
  const PortableState& portable = portable_state();
  StartRequest request;
  request.paths = options.paths;
  request.commands = options.commands;
  request.control_file = options.control_file;
  request.create_images = options.create_images;
  request.recovery_folder = recovery_folder(portable);
  request.portable_notice = portable.failure;
  return start_application(request, context);
}

}  // namespace quirelet::gui
