/*
 * Runs one folder export on a detached thread and turns its result into a single closing notice.
 * launch_export_job moves the job into shared ownership and starts the thread; run_export_job then
 * picks one of three exporters by kind, and each returns either its notice or an error text. The
 * thread and the window meet only in ExportProgress, where a message appears once the run has
 * ended.
 */
#include "page_dialogs/export_job.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/image_files.hpp"
#include "quirelet/engine/page_export.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using Outcome = std::expected<std::string, std::string>;

// The file name is put before the error text, so the closing notice tells which file could not be
// written.
std::expected<void, std::string> write_into_folder(const std::filesystem::path& folder, const std::string& name,
                                                   std::span<const std::uint8_t> bytes) {
  const std::string_view view = base::text_view(bytes);
  if (auto written = ui::shell::write_file_atomically(folder / name, view); !written) {
    return std::unexpected(name + ": " + written.error());
  }
  return {};
}

// Opens the job's own bytes afresh for each run, so the export shares no render document with the
// window.
engine::PageExportSource open_export_source(const ExportJob& job) {
  return {render::RenderDocument::open(job.source, job.render_options), job.page_count};
}

// Png leaves the switch and shares the final return, so a value outside the enum would also give
// PNG.
engine::PageImageFormat engine_format(ExportImageKind kind) {
  switch (kind) {
    case ExportImageKind::Jpeg: return engine::PageImageFormat::Jpeg;
    case ExportImageKind::Tiff: return engine::PageImageFormat::Tiff;
    case ExportImageKind::Png: break;
  }
  return engine::PageImageFormat::Png;
}

// Pages are rendered and written one at a time, so only one page's image bytes are held at once.
// The first error ends the loop and becomes the outcome.
Outcome export_page_images(const ExportJob& job) {
  engine::PageExportSource source = open_export_source(job);
  const auto n = static_cast<std::uint64_t>(job.pages.size());
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t index = job.pages[i];
    // Set before the page is rendered, so done counts finished pages: three pages report 0, 1 and
    // 2, and finish() supplies the 3.
    job.progress->set(n, i, std::nullopt);
    const auto bytes =
        engine::export_page_as_image(source, index, job.resolution, engine_format(job.format.kind), job.format.quality);
    if (!bytes) return std::unexpected(bytes.error());
    if (auto written = write_into_folder(job.folder, page_image_file_name(job.stem, index, job.format.kind), *bytes);
        !written) {
      return std::unexpected(written.error());
    }
  }
  return exported_images_notice(n, 0, {});
}

Outcome export_page_text(const ExportJob& job) {
  engine::PageExportSource source = open_export_source(job);
  const auto n = static_cast<std::uint64_t>(job.pages.size());
  // The text comes from one engine call, so progress stays at 0 of n until the job finishes.
  job.progress->set(n, 0, std::nullopt);
  const auto text = engine::export_pages_text(source, job.pages);
  if (!text) return std::unexpected(text.error());
  if (auto written = write_into_folder(job.folder, job.stem + ".txt", base::byte_view(*text)); !written) {
    return std::unexpected(written.error());
  }
  return exported_text_notice(n);
}

Outcome export_placed_images(const ExportJob& job) {
  job.progress->set(job.pages.size(), 0, std::nullopt);
  // The engine reads only the bytes and their password; the job never holds the open session.
  engine::DocumentSession source;
  source.display_name = job.stem;
  source.render_source = job.source;
  source.reload_password = job.password;
  const auto gathered = engine::export_document_images(source, job.pages, job.min_image_size);
  if (!gathered) return std::unexpected(gathered.error());
  // Numbers run on across pages: two images on page index 0 and one on index 4 become
  // Page_1_Image_0001, Page_1_Image_0002 and Page_5_Image_0003.
  std::uint64_t written = 0;
  for (const create::PageImage& image : gathered->images) {
    const std::string name = placed_image_file_name(job.stem, image.page_index, written + 1, image.extension);
    if (auto done = write_into_folder(job.folder, name, image.data); !done) return std::unexpected(done.error());
    ++written;
  }
  // Only the first reason is shown, however many images were skipped; with none skipped it stays
  // empty and the notice leaves that part out.
  const std::string_view first = gathered->skipped.empty() ? std::string_view() : gathered->skipped.front().reason;
  return exported_images_notice(written, gathered->skipped.size(), first);
}

}  // namespace

void ExportProgress::set(std::uint64_t total, std::uint64_t done, std::optional<std::string> message) {
  const std::lock_guard lock(mutex_);
  state_.total = total;
  state_.done = done;
  state_.message = std::move(message);
}

void ExportProgress::finish(std::string message) {
  const std::lock_guard lock(mutex_);
  // Reached after a failure too, so done equals the total at every end; max keeps done from ever
  // going down.
  state_.done = std::max(state_.done, state_.total);
  state_.message = std::move(message);
}

ExportProgress::Snapshot ExportProgress::snapshot() const {
  const std::lock_guard lock(mutex_);
  return state_;
}

void run_export_job(const ExportJob& job) {
  Outcome outcome;
  switch (job.kind) {
    case ExportKind::Image: outcome = export_page_images(job); break;
    case ExportKind::Text: outcome = export_page_text(job); break;
    case ExportKind::AllImages: outcome = export_placed_images(job); break;
  }
  // Success and failure both end in finish(), because the message is what marks the job as over.
  const std::string message = outcome ? *outcome : export_stopped_notice(outcome.error());
  job.progress->finish(export_final_notice(message, job.folder.string()));
}

std::expected<void, std::string> launch_export_job(ExportJob job, std::function<void()> wake) {
  // The thread is detached, so the lambda's shared pointer keeps the job alive after this function
  // returns.
  auto owned = std::make_shared<ExportJob>(std::move(job));
  auto thread = platform::Thread::spawn("Quirelet-export", platform::Thread::kDefaultStackSize,
                                        [owned, wake = std::move(wake)]() {
                                          // Must come before the run, since the notices are
                                          // translated on this thread while the job works.
                                          if (owned->language != nullptr) ui::set_current_language(*owned->language);
                                          run_export_job(*owned);
                                          wake();
                                        });
  // Nothing has run in this case: the progress gets no message and wake is not called, so the
  // caller has to act on the returned error.
  if (!thread) return std::unexpected(thread.error().message());
  thread->detach();
  return {};
}

}  // namespace quirelet::gui
