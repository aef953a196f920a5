/*
 * Runs text recognition on detached threads and hands the outcome back through a progress record
 * shared with the window. The page job leaves its results in that record for the window to apply;
 * the batch job opens, recognises and writes each file itself and leaves only a notice. Each
 * record is read and written under its own mutex once the thread runs, and the wake callback comes
 * after the outcome is stored, so a woken window finds it there.
 */
#include "review/ocr_job.hpp"

#include <thread>
#include <utility>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ocr/recognizer.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "review/ocr_rules.hpp"

namespace quirelet::gui {
namespace {

// Tesseract recurses deeply on dense pages; the default stack is too small for it.
constexpr std::size_t kRecognitionStack = std::size_t{16} << 20;
// A window's job draws and recognises its pages one after the other on its own thread, so it
// never competes with the window for more than one processor.
constexpr std::size_t kOnePageAtATime = 1;

// The words one file gave, or why it gave none.
std::expected<std::uint64_t, std::string> recognize_file(const PickedFile& file, const engine::OcrOptions& options,
                                                         ocr::TextRecognizer& recognizer,
                                                         const std::filesystem::path& folder) {
  // A new engine for each file, gone when this function returns, so the documents open in the
  // window are never touched.
  engine::Engine engine;
  const auto id = engine::open_session_guarded(engine, file.name, std::nullopt, file.bytes, std::nullopt);
  if (!id) return std::unexpected(id.error().describe());
  // A read-only document is turned down before the slow recognition starts, with its own reason as
  // the failure.
  if (const auto& reason = engine.find(*id)->read_only_reason) return std::unexpected(*reason);
  const auto job = engine::prepare_ocr_job(engine, *id, {}, options);
  if (!job) return std::unexpected(std::string("the document could not be read"));
  // The callback always says to go on: a file once begun is worked through to its end.
  const std::vector<engine::OcrPageResult> results =
      engine::run_ocr_job(*job, recognizer, [](std::uint64_t, std::uint64_t) { return true; }, kOnePageAtATime);
  const auto words = engine::apply_ocr_results(engine, *id, results);
  if (!words) return std::unexpected(words.error().describe());
  // With no words found, the file's original bytes are written unchanged, so the folder still gets
  // a copy of it.
  base::SharedBytes bytes = file.bytes;
  if (*words > 0) {
    auto saved = engine.document_bytes(*id);
    if (!saved) return std::unexpected(saved.error().describe());
    bytes = std::move(*saved);
  }
  // The span and the text view only borrow from `bytes`, which must therefore live until the write
  // is over.
  const auto span = bytes.span();
  const std::string_view text = base::text_view(span);
  // The failure list already names the file: the system's reason is all that follows it.
  if (auto written = ui::shell::write_file_atomically(folder / file.name, text); !written) {
    return std::unexpected(written.error());
  }
  return *words;
}

}  // namespace

// Called by the job between pages. The lock is released during the wait, so the window can read
// the progress or ask to cancel meanwhile, and the flags are read again afterwards so that such a
// request stops the job at once.
bool OcrPagesProgress::report(std::uint64_t pages_done, std::uint64_t pages_total) {
  {
    const std::lock_guard lock(mutex);
    if (broken) return false;
    done = pages_done;
    total = pages_total;
    if (cancel) return false;
  }
  if (pace.count() > 0) std::this_thread::sleep_for(pace);
  const std::lock_guard lock(mutex);
  return !cancel && !broken;
}

// The lock is never held across the recognition, because report() takes the same non-recursive
// mutex from within it.
void run_ocr_pages_job(const engine::OcrJob& job, OcrPagesProgress& progress) {
  try {
    const auto recognizer = ocr::load_text_recognizer();
    if (!recognizer) {
      const std::lock_guard lock(progress.mutex);
      // State and error change under one lock, so a reader never sees Failed without its reason.
      progress.state = RecognitionState::Failed;
      progress.error = recognizer.error();
      return;
    }
    std::vector<engine::OcrPageResult> pages = engine::run_ocr_job(
        job, **recognizer,
        [&progress](std::uint64_t done, std::uint64_t total) { return progress.report(done, total); }, kOnePageAtATime);
    const std::lock_guard lock(progress.mutex);
    progress.pages = std::move(pages);
    progress.state = RecognitionState::Done;
  } catch (...) {
    // A fault inside the recogniser must not end the window program; the run is given up.
    const std::lock_guard lock(progress.mutex);
    // The state stays Running here, so a reader has to check `broken` too or it would wait for
    // ever.
    progress.broken = true;
  }
}

// One file's failure doesn't stop the others: it is added to the list and the loop goes on. If the
// recogniser can't be loaded, no file is tried and its error is the only failure.
std::string run_ocr_files_job(OcrBatchJob job, OcrFilesProgress& progress) {
  if (job.language != nullptr) ui::set_current_language(*job.language);
  std::uint64_t words = 0;
  std::uint64_t files = 0;
  std::vector<std::string> failures;
  const auto recognizer = ocr::load_text_recognizer();
  if (!recognizer) {
    failures.push_back(recognizer.error());
  } else {
    for (std::size_t i = 0; i < job.files.size(); ++i) {
      {
        const std::lock_guard lock(progress.mutex);
        // 0-based; recognition_progress_text adds the 1 for display.
        progress.current = i;
      }
      const PickedFile& file = job.files[i];
      // Starts as an error, since a default-made value would count as success with 0 words.
      std::expected<std::uint64_t, std::string> recognized = std::unexpected(std::string("unknown error"));
      try {
        recognized = recognize_file(file, job.options, **recognizer, job.folder);
      } catch (...) {
        recognized = std::unexpected(std::string("text recognition failed unexpectedly"));
      }
      if (!recognized) {
        failures.push_back(file.name + ": " + recognized.error());
        continue;
      }
      words += *recognized;
      ++files;
    }
  }
  std::string notice = files_run_notice(words, files, failures);
  // The notice is what tells the window that the batch is over, so it is stored last.
  const std::lock_guard lock(progress.mutex);
  progress.current = progress.total;
  progress.notice = notice;
  return notice;
}

std::expected<void, std::string> launch_ocr_pages_job(engine::OcrJob job, std::shared_ptr<OcrPagesProgress> progress,
                                                      std::function<void()> wake) {
  // The thread and the caller share ownership of the job, as they do of the progress, so neither
  // depends on the caller once the thread is detached.
  auto owned = std::make_shared<engine::OcrJob>(std::move(job));
  auto thread = platform::Thread::spawn("Quirelet-ocr", kRecognitionStack, [owned, progress, wake = std::move(wake)] {
    run_ocr_pages_job(*owned, *progress);
    wake();
  });
  if (!thread) return std::unexpected(thread.error().message());
  thread->detach();
  return {};
}

std::expected<void, std::string> launch_ocr_files_job(OcrBatchJob job, std::shared_ptr<OcrFilesProgress> progress,
                                                      std::function<void()> wake) {
  auto owned = std::make_shared<OcrBatchJob>(std::move(job));
  auto thread =
      platform::Thread::spawn("Quirelet-ocr-files", kRecognitionStack, [owned, progress, wake = std::move(wake)] {
        // Faults in single files are caught inside the job. This catches the rest, such as a throw
        // while loading the recogniser, so that wake() still runs.
        try {
          (void)run_ocr_files_job(std::move(*owned), *progress);
        } catch (...) {
          const std::lock_guard lock(progress->mutex);
          progress->broken = true;
        }
        wake();
      });
  if (!thread) return std::unexpected(thread.error().message());
  thread->detach();
  return {};
}

}  // namespace quirelet::gui
