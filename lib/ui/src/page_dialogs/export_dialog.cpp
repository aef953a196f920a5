// The export dialog of page images, page text and placed images, the folder it asks for, the
// export job it starts and the status line that follows the job; and the single-file exports to
// Word, HTML and RTF.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/app.hpp"
#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "page_dialogs/export_area.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/document_export.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/slider.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::fill_placeholders;
using ui::tr;

// Draws the folder export dialog, gathers its choices into a request for a job, and reports the
// job in the status line. The dialog only edits the stored settings and raises flags in its
// outcome; starting the export is a separate call that reads the same settings again. The request
// carries a shared progress object, which the job fills and polling reads until a final message
// appears. Single-file exports take a shorter path: the bytes are built in the calling code, a
// path is asked for, and the result is written and reported at once.
constexpr float kLabelColumn = 190;

// Looks the text up for translation itself, so callers pass the untranslated words. The control
// that follows starts at the fixed column whatever the label's width, so a label has to fit in 190
// points.
void grid_label(ui::kit::Ui& ui, std::string_view text) {
  ImGui::AlignTextToFramePadding();
  (void)ui::kit::label(ui, tr(text));
  ImGui::SameLine(kLabelColumn);
}

// Unlike the grid label, this prints the text as given: callers translate it and fill its
// placeholders first.
void muted_note(ui::kit::Ui& ui, std::string_view text, const ui::Palette& palette) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_weak));
  (void)ui::kit::label(ui, text);
}

void resolution_row(ui::kit::Ui& ui, double& resolution) {
  grid_label(ui, "Resolution");
  std::vector<std::string> items;
  for (const double dpi : kExportResolutions) items.push_back(resolution_text(dpi));
  // The match is exact. A resolution that isn't in the list leaves no item marked, while the box
  // still shows the current value as its text.
  const auto at = std::ranges::find(kExportResolutions, resolution);
  const std::optional<std::size_t> marked =
      at == kExportResolutions.end() ? std::nullopt : std::optional<std::size_t>(at - kExportResolutions.begin());
  std::size_t picked = 0;
  // `picked` counts only when the box reports a change; untouched it is 0 and would select the
  // first resolution. The items were built in the order of the constants, so the same index fits
  // both.
  if (ui::kit::choice_box(ui, tr("Resolution"), resolution_text(resolution), items, marked, picked, 200).changed) {
    resolution = kExportResolutions[picked];
  }
}

void export_format_rows(ui::kit::Ui& ui, PageImageFormat& format) {
  grid_label(ui, "Format");
  static constexpr ExportImageKind kKinds[] = {ExportImageKind::Png, ExportImageKind::Jpeg, ExportImageKind::Tiff};
  std::vector<std::string> items;
  for (const ExportImageKind kind : kKinds) items.emplace_back(image_format_name(kind));
  // The enum value serves directly as an index into the items, so the order of kKinds must follow
  // the values of ExportImageKind.
  const auto current = static_cast<std::size_t>(format.kind);
  std::size_t picked = 0;
  if (ui::kit::choice_box(ui, tr("Format"), items[current], items, current, picked, 200).changed) {
    format = choose_image_format(format, kKinds[picked]);
  }
  // Tested after the choice above was applied, so the quality row appears or goes in the same
  // frame as the pick.
  if (format.kind != ExportImageKind::Jpeg) return;
  grid_label(ui, "Quality");
  // The slider works on a double while the setting is a small integer. The value is rounded, so
  // 84.6 becomes 85, and clamped before it is narrowed.
  double quality = format.quality;
  if (ui::kit::slider(ui, "Quality", quality, kLowestJpegQuality, kHighestJpegQuality, "%.0f", 200).changed) {
    format.quality = static_cast<std::uint8_t>(
        std::clamp(std::lround(quality), long{kLowestJpegQuality}, long{kHighestJpegQuality}));
  }
}

void minimum_size_row(ui::kit::Ui& ui, std::uint32_t& min_size) {
  grid_label(ui, "Exclude images smaller than");
  std::vector<std::string> items;
  for (const std::uint32_t size : kExportMinimumSizes) items.push_back(minimum_size_text(size));
  // Works as the resolution row does: a size outside the list is shown as the box's text with no
  // item marked.
  const auto at = std::ranges::find(kExportMinimumSizes, min_size);
  const std::optional<std::size_t> marked =
      at == kExportMinimumSizes.end() ? std::nullopt : std::optional<std::size_t>(at - kExportMinimumSizes.begin());
  std::size_t picked = 0;
  if (ui::kit::choice_box(ui, tr("Exclude images smaller than"), minimum_size_text(min_size), items, marked, picked,
                          160)
          .changed) {
    min_size = kExportMinimumSizes[picked];
  }
}

// The engine's format name doubles as the file extension, both in the save dialog's filter and in
// the suggested file name.
std::string_view extension_of(engine::ExportFormat format) {
  return engine::export_format_name(format);
}

// "Export" (primary, while some page is chosen) and "Cancel".
ConfirmAnswer export_dialog_buttons(ui::kit::Ui& ui, bool any_page, float width, const ui::Palette& palette) {
  return dialog_button_row(ui, "Export", any_page, width, palette);
}

}  // namespace

// Draws one frame of the dialog and reports through `outcome`; it starts no export itself.
// Confirming sets both the start and the close flag, cancelling only the close flag.
void ExportArea::draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  // The settings belong to the area and not to one dialog, so choices last between openings, and
  // the three kinds share one page choice.
  ExportSettings& settings = settings_;
  // The payload is the kind that run_command stored when it opened the dialog.
  const auto kind = static_cast<ExportKind>(outcome.shown.payload);
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  // Without an active tab or its session the count is 0, and the dialog is still drawn.
  const std::uint64_t page_count = session != nullptr ? session->inspection.pages.size() : 0;
  switch (kind) {
    case ExportKind::Image:
      resolution_row(ui, settings.export_resolution);
      export_format_rows(ui, settings.export_image_format);
      muted_note(ui,
                 fill_placeholders(tr("One {f} file per page, named after the document."),
                                   {{"f", std::string(image_format_name(settings.export_image_format.kind))}}),
                 palette);
      break;
    case ExportKind::AllImages:
      minimum_size_row(ui, settings.export_min_image_size);
      muted_note(ui,
                 tr("Each image once, named after the document and page. JPEG images are saved unchanged; others as "
                    "PNG."),
                 palette);
      break;
    case ExportKind::Text:
      muted_note(ui, tr("Plain text in reading order; pages are separated by form feeds."), palette);
      break;
  }
  // The section heading the folder exports' own description asks for, the one the Print dialog
  // heads its pages with (the dialog host's description of this dialog has a 12.5-point heading).
  ui::kit::section_heading(ui, "Pages", palette);
  // The chooser gets a count of at least 1 even with no document, while the check for chosen pages
  // below uses the real count.
  draw_page_range_chooser(ui, settings.export_pages, std::max<std::uint64_t>(page_count, 1), width, palette);
  ui::kit::space_before_end_row(12);
  // Read after the chooser has run, so the Export button follows a page choice made in this very
  // frame.
  const bool any = !settings.export_pages.pages(page_count).empty();
  const ConfirmAnswer answer = export_dialog_buttons(ui, any, width, palette);
  outcome.start_export = answer.confirmed;
  outcome.close = answer.confirmed || answer.cancelled;
}

// Gathers everything the job needs into one request before the folder is asked for. With no
// document or no chosen page it ends without a question or a notice.
void ExportArea::start_folder_export(ExportKind kind) {
  // What was typed but not yet committed belongs in the exported pages.
  if (!app_.flush_pending_edits()) return;
  // Looked up only after the flush, so the request is built from the session as it stands once
  // pending edits are in.
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  const ExportSettings& settings = settings_;
  ExportRequest request;
  request.kind = kind;
  request.stem = export_stem(session->display_name);
  request.page_count = session->inspection.pages.size();
  request.pages = settings.export_pages.pages(request.page_count);
  if (request.pages.empty()) return;
  // Source, options and password go into the request, so the folder question's callback holds no
  // pointer to the session and doesn't depend on the tab that is active when the answer comes.
  request.source = session->render_source;
  request.render_options = session->render_options;
  request.password = session->reload_password;
  request.resolution = settings.export_resolution;
  request.format = settings.export_image_format;
  request.min_image_size = settings.export_min_image_size;
  // The total is the number of chosen pages, not of the document's: 3 pages picked out of 10 give
  // a total of 3.
  request.progress = std::make_shared<ExportProgress>(request.pages.size());
  // The request keeps only the address, so the language object has to outlive the job.
  request.language = &ui::current_language();
  // Automation's preset path is the chosen folder: the job runs here and now.
  if (const std::optional<std::string>& preset = app_.preset_path()) {
    // An empty preset counts as a cancelled folder question.
    if (preset->empty()) return;
    start_export(std::move(request), *preset, true);
    return;
  }
  platform::FileDialogSpec question;
  question.title = std::string(tr("Choose a folder for the exported files"));
  // The lambda is mutable because it moves the request on to the export, so it can serve one
  // answer only.
  app_.request_file_dialog(platform::FileDialogKind::ChooseFolder, std::move(question), {},
                           [request = std::move(request)](App& app, std::vector<std::string> folders) mutable {
                             export_folder_chosen(app, std::move(request), folders);
                           });
}

void export_folder_chosen(App& app, ExportRequest request, const std::vector<std::string>& picked) {
  // A cancelled folder question drops the request: nothing is written and nothing is said.
  if (picked.empty() || picked.front().empty()) return;
  app.start_export(std::move(request), picked.front(), false);
}

// Both ways of running end in the same progress object, which becomes the one that poll watches.
void ExportArea::start_export(ExportRequest request, std::filesystem::path folder_path, bool run_now) {
  ExportJob job{std::move(request), std::move(folder_path)};
  // Progress and folder are taken out first, because launching moves the job away and both are
  // still needed after that.
  std::shared_ptr<ExportProgress> progress = job.progress;
  const std::string folder = job.folder.string();
  // The callback holds its own share of the handle, so it stays valid for as long as the job's
  // thread may ask for a repaint.
  const std::shared_ptr<ui::shell::UiHandle> handle = app_.ui_handle();
  if (run_now) {
    run_export_job(job);
  } else if (auto launched = launch_export_job(std::move(job), [handle] { handle->request_repaint(); }); !launched) {
    // Nothing was written: the notice says why instead of a progress that never moves.
    progress->finish(export_final_notice(export_stopped_notice(launched.error()), folder));
  }
  // A newer export takes over the status line; the older one still finishes its files.
  current_export_progress_ = std::move(progress);
  // Called at once so that the status line shows the new export now, and so that an unfinished one
  // gets its first timed repaint.
  poll();
}

// Does nothing when no export is being followed. While one runs, each call asks for the next
// repaint, which keeps the count moving without input from the user.
void ExportArea::poll() {
  if (!current_export_progress_) return;
  // One snapshot serves the whole call, so the message and the counts come from the same reading.
  const ExportProgress::Snapshot now = current_export_progress_->snapshot();
  if (now.message) {
    // Dropping the progress is what makes the final notice appear once: the next call returns at
    // the top. The message is read from the local snapshot, which outlives the reset.
    current_export_progress_.reset();
    app_.set_status(*now.message);
    return;
  }
  // An empty notice leaves the status line as it is.
  if (auto running = export_running_notice(now.done, now.total)) app_.set_status(std::move(*running));
  // A fifth of a second between repaints keeps the count current without redrawing the window
  // at full speed for the whole export.
  app_.ui_handle()->request_repaint_after(0.2);
}

void ExportArea::export_to_format(engine::ExportFormat format) {
  // What was typed but not yet committed belongs in the exported file.
  if (!app_.flush_pending_edits()) return;
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  const std::string extension(extension_of(format));
  std::string upper = extension;
  // The upper-case copy is only the filter's label; the extension itself keeps its case. The
  // lambda takes an unsigned char because toupper is undefined for negative values.
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The bytes are made before the question, so a cancelled dialog only discards them.
  base::SharedBytes bytes(engine::export_document(*session, format));
  // Automation's preset path is the answer of the save dialog: nothing is asked.
  if (const std::optional<std::string>& preset = app_.preset_path()) {
    // An empty preset discards the bytes and writes nothing, and the save dialog is skipped in
    // either case.
    if (!preset->empty()) write_export_file(bytes, *preset);
    return;
  }
  platform::FileDialogSpec request;
  request.title = std::string(tr("Export"));
  request.filters = {{upper, {extension}}};
  request.file_name = export_stem(session->display_name) + "." + extension;
  app_.request_file_dialog(platform::FileDialogKind::SaveFile, std::move(request), {},
                           [this, bytes = std::move(bytes)](App&, std::vector<std::string> paths) {
                             write_export_file(bytes, paths.front());
                           });
}

// Ends in exactly one status message. The failure branch returns early, so the success text can't
// replace the error.
void ExportArea::write_export_file(const base::SharedBytes& bytes, const std::string& path) {
  const auto span = bytes.span();
  const std::string_view view = base::text_view(span);
  if (auto written = ui::shell::write_file_atomically(path, view); !written) {
    app_.set_status(fill_placeholders(tr("Couldn't write {name}: {e}"), {{"name", path}, {"e", written.error()}}));
    return;
  }
  app_.set_status(fill_placeholders(tr("Exported to {path}"), {{"path", path}}));
}

// The folder exports only open the dialog, with their kind as its payload, while the three file
// formats are exported straight away. True means that the id was recognised, not that an export
// took place: with no document open, a format command still returns true.
bool ExportArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "export.image") {
    app_.open_dialog(ModalDialog{ModalDialog::Kind::Export, std::uint8_t(ExportKind::Image)});
  } else if (id == "export.text") {
    app_.open_dialog(ModalDialog{ModalDialog::Kind::Export, std::uint8_t(ExportKind::Text)});
  } else if (id == "export.all_images") {
    app_.open_dialog(ModalDialog{ModalDialog::Kind::Export, std::uint8_t(ExportKind::AllImages)});
  } else if (id == "export.docx") {
    export_to_format(engine::ExportFormat::Docx);
  } else if (id == "export.html") {
    export_to_format(engine::ExportFormat::Html);
  } else if (id == "export.rtf") {
    export_to_format(engine::ExportFormat::Rtf);
  } else {
    return false;
  }
  return true;
}

nlohmann::json ExportArea::report() const {
  // "running" stays true until poll has shown the final notice, so it can outlast the job's own
  // work for a moment. The quality is reported for every format, though the dialog offers it for
  // JPEG only.
  return {{"resolution", settings_.export_resolution},
          {"format", std::string(image_format_name(settings_.export_image_format.kind))},
          {"quality", settings_.export_image_format.quality},
          {"min_image_size", settings_.export_min_image_size},
          {"running", current_export_progress_ != nullptr}};
}

}  // namespace quirelet::gui
