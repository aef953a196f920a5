#pragma once
// Running an action over files: each file opens in an engine of its own, the action's steps run
// in order, and the result is written into the chosen folder under the file's own name. The job
// runs on a thread of its own and reports through a shared progress record.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "combine/action_definition.hpp"
#include "quirelet/ui/text/language.hpp"

namespace quirelet::gui {

struct ActionFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Shared by the job and the window; one lock guards every field.
struct BatchProgress {
  std::mutex mutex;
  std::size_t current = 0;
  std::size_t total = 0;
  std::optional<std::string> result;
};

// Everything one run needs, moved to the job's thread as one value.
struct BatchJob {
  std::vector<ActionFile> files;
  ActionDefinition action;
  std::filesystem::path output_folder;
  // The interface language when the run started: the job's texts are written in it, whatever
  // the window switches to meanwhile.
  const ui::UiLanguage* catalog = nullptr;
  std::shared_ptr<BatchProgress> progress;
};

// The job's body: runs the action over the files, writes the results into the output folder and
// returns the final message ("{action}: 2 files done; failed: …"), which it also leaves in the
// progress record.
std::string run_action_job(BatchJob job);

// Starts the job on the thread "Quirelet-action"; `wake` is called when the job ends. False when
// the thread cannot be started.
[[nodiscard]] bool launch_action_job(BatchJob job, std::function<void()> wake);

}  // namespace quirelet::gui
