#pragma once
// The folder export on a thread of its own: the progress it shares with the window under one
// lock, the job it runs (a private reference to the document's current bytes, never the open
// session) and the run itself, which writes page images, the page text or the placed images.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "page_dialogs/export_rules.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/render/render_request.hpp"
#include "quirelet/ui/text/language.hpp"

namespace quirelet::gui {

// Shared by the job and the window; the lock is held only for short copies.
struct ExportProgress {
  struct Snapshot {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::optional<std::string> message;  // the final notice once the job has ended
  };
  explicit ExportProgress(std::uint64_t total) { state_.total = total; }
  void set(std::uint64_t total, std::uint64_t done, std::optional<std::string> message);
  // Marks the end: done reaches the total and the message becomes the final notice.
  void finish(std::string message);
  [[nodiscard]] Snapshot snapshot() const;

 private:
  mutable std::mutex mutex_;
  Snapshot state_;
};

// What confirming the export dialog hands on before a folder is known: the document as it is
// now, the chosen pages and the dialog's settings, copied so later changes to either leave it be.
struct ExportRequest {
  ExportKind kind = ExportKind::Image;
  std::string stem;
  std::vector<std::uint64_t> pages;  // 0-based, ascending
  std::uint64_t page_count = 0;      // the document's, as its inspection knows it
  // What the document's pages currently draw, unsaved edits included, and how to open it.
  base::SharedBytes source;
  render::RenderOpenOptions render_options;
  std::optional<std::string> password;
  double resolution = 150;
  PageImageFormat format;
  std::uint32_t min_image_size = 0;
  std::shared_ptr<ExportProgress> progress;
  // The interface language when the request was made, for the job's notices; the languages live
  // as long as the program.
  const ui::UiLanguage* language = nullptr;
};

// A request with the folder it writes into: what the job's thread takes over.
struct ExportJob : ExportRequest {
  std::filesystem::path folder;
};

// Writes the job's files into its folder, stopping at the first failure (files already written
// stay), and leaves "{msg} to {dir}" in the progress.
void run_export_job(const ExportJob& job);
// Starts run_export_job on the thread "Quirelet-export"; `wake` runs when it ends. The system's
// error text when the thread cannot be started.
[[nodiscard]] std::expected<void, std::string> launch_export_job(ExportJob job, std::function<void()> wake);

}  // namespace quirelet::gui
