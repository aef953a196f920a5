#pragma once
// What the window program's start-up hands the application once the window exists: the command
// line's documents and options, and the folders portable mode chose. The application is built and
// given these in one step, so start-up needs nothing else of the screens.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

// Portable mode was asked for by its marker file but its folder can't be written: the warning
// logged at start-up and the notice shown say so.
struct PortableFailure {
  std::filesystem::path marker;
  std::filesystem::path folder;
  std::string error;
};
// The same record as the routine that words the warning calls it (portable_notice_text).
using PortableModeNotice = PortableFailure;

struct StartRequest {
  // Documents named on the command line, opened after the remembered session.
  std::vector<std::string> paths;
  // Options given as --name value, set in order once the documents are open.
  std::vector<std::pair<std::string, std::string>> commands;
  std::optional<std::string> control_file;
  // The named files are pictures that a new PDF is made of, rather than documents to open.
  bool create_images = false;
  // Where recovery copies and digital IDs are kept; none when there is no such folder.
  std::optional<std::filesystem::path> recovery_folder;
  std::optional<PortableFailure> portable_notice;
};

[[nodiscard]] std::unique_ptr<ui::shell::Application> start_application(const StartRequest& request,
                                                                        ui::shell::CreationContext& context);

}  // namespace quirelet::gui
