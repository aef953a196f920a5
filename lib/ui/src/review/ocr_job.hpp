#pragma once
// Text recognition on threads of their own: the pages of an open document, whose results the
// window applies, and a batch of files, each opened in an engine of its own and written as a
// searchable copy into a folder. Each job shares one progress record with the window.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/picked_files.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/text_recognition.hpp"
#include "quirelet/ui/text/language.hpp"

namespace quirelet::gui {

enum class RecognitionState : std::uint8_t { Running, Done, Failed };

// Shared by the page job and the window; one lock guards every field.
struct OcrPagesProgress {
  std::mutex mutex;
  RecognitionState state = RecognitionState::Running;
  std::vector<engine::OcrPageResult> pages;  // with Done
  std::string error;                         // with Failed
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  bool cancel = false;
  // The job ended in a fault: nothing it left can be trusted.
  bool broken = false;
  // A wait after each page (`QUIRELET_JOB_STEP_SECONDS`), so that tests can act while the run is
  // under way on a fast machine as on a slow one; zero otherwise. Set before the job starts.
  std::chrono::milliseconds pace{0};

  // Stores how far the job is and answers whether to go on: false once cancelled or broken.
  [[nodiscard]] bool report(std::uint64_t pages_done, std::uint64_t pages_total);
};

// The page job's body: recognises the job's pages, then leaves Done with every page finished
// (also when cancelled) or Failed when the recogniser cannot be loaded.
void run_ocr_pages_job(const engine::OcrJob& job, OcrPagesProgress& progress);

// Shared by the batch job and the window.
struct OcrFilesProgress {
  std::mutex mutex;
  std::optional<std::string> notice;  // the final notice; none while running
  std::uint64_t current = 0;
  std::uint64_t total = 0;
  bool broken = false;
};

struct OcrBatchJob {
  std::vector<PickedFile> files;
  engine::OcrOptions options;
  std::filesystem::path folder;
  // The interface language when the job was made; the languages live as long as the program.
  const ui::UiLanguage* language = nullptr;
};

// The batch job's body: each file in an engine of its own, written into the folder under its own
// name; leaves the notice in `progress` and returns it.
std::string run_ocr_files_job(OcrBatchJob job, OcrFilesProgress& progress);

// Start the bodies on the threads "Quirelet-ocr" and "Quirelet-ocr-files"; `wake` runs when the
// job ends. The system's reason when the thread cannot be started.
[[nodiscard]] std::expected<void, std::string> launch_ocr_pages_job(engine::OcrJob job,
                                                                    std::shared_ptr<OcrPagesProgress> progress,
                                                                    std::function<void()> wake);
[[nodiscard]] std::expected<void, std::string> launch_ocr_files_job(OcrBatchJob job,
                                                                    std::shared_ptr<OcrFilesProgress> progress,
                                                                    std::function<void()> wake);

}  // namespace quirelet::gui
