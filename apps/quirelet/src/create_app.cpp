#include "create_app.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "portable.hpp"
#include "quirelet/ui/app/start.hpp"

namespace quirelet::gui {
namespace {

// A file named on the command line is found from the folder the program was started in. Kept
// relative, the tab's path and its recovery record would name another file once a later run
// starts elsewhere, so a recovered document saved after a crash could land in another folder.
// An address that stayed an address (no file URL) is left as typed.
std::vector<std::string> absolute_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> whole;
  whole.reserve(paths.size());
  for (const std::string& path : paths) {
    std::error_code error;
    const std::filesystem::path made = path.empty() || path.find("://") != std::string::npos
                                           ? std::filesystem::path(path)
                                           : std::filesystem::absolute(path, error);
    whole.push_back(error ? path : made.string());
  }
  return whole;
}

}  // namespace

std::unique_ptr<ui::shell::Application> create_app(const LaunchOptions& options, ui::shell::CreationContext& context) {
  *options.creator_started = true;
  const PortableState& portable = portable_state();
  StartRequest request;
  request.paths = absolute_paths(options.paths);
  request.commands = options.commands;
  request.control_file = options.control_file;
  request.create_images = options.create_images;
  request.recovery_folder = recovery_folder(portable);
  request.portable_notice = portable.failure;
  return start_application(request, context);
}

}  // namespace quirelet::gui
