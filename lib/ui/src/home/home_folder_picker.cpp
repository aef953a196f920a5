#include "home/home_folder_picker.hpp"

#include <cstdlib>
#include <filesystem>

#include "quirelet/platform/child_process.hpp"
#include "quirelet/platform/thread.hpp"

namespace quirelet::gui {
namespace {

struct PickerCommand {
  std::string program;
  std::vector<std::string> words;
};

std::optional<PickerCommand> picker_command(const std::string& title) {
  if (const char* chosen = std::getenv("QUIRELET_FOLDER_PICKER"); chosen != nullptr && *chosen != '\0') {
    return PickerCommand{chosen, {title}};
  }
  for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::filesystem::path zenity = std::filesystem::path(folder) / "zenity";
    const std::filesystem::path kdialog = std::filesystem::path(folder) / "kdialog";
    std::error_code error;
    if (std::filesystem::is_regular_file(zenity, error)) {
      return PickerCommand{zenity.string(), {"--file-selection", "--directory", "--title=" + title}};
    }
    if (std::filesystem::is_regular_file(kdialog, error)) {
      return PickerCommand{kdialog.string(), {"--getexistingdirectory", ".", "--title", title}};
    }
  }
  return std::nullopt;
}

std::optional<std::string> run_picker(const std::string& title) {
  const auto command = picker_command(title);
  if (!command) return std::nullopt;
  auto child = platform::ChildProcess::start(command->program, command->words);
  if (!child) return std::nullopt;
  const auto ending = child->wait();
  if (!ending || ending->signal || ending->exit_code != 0) return std::nullopt;
  std::string output = child->take_output();
  output = output.substr(0, output.find('\n'));
  if (output.empty()) return std::nullopt;
  return output;
}

}  // namespace

bool start_folder_picker(std::string title, std::shared_ptr<FolderPickerSlot> slot,
                         std::shared_ptr<ui::shell::UiHandle> wake) {
  auto started = platform::Thread::spawn("file-picker", platform::Thread::kDefaultStackSize,
                                         [title = std::move(title), slot, wake] {
                                           auto chosen = run_picker(title);
                                           {
                                             const std::lock_guard lock(slot->mutex);
                                             slot->answer = std::move(chosen);
                                           }
                                           if (wake) wake->request_repaint();
                                         });
  if (!started) return false;
  started->detach();
  return true;
}

}  // namespace quirelet::gui
