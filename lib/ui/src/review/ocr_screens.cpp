// The Recognize Text dialog and the two recognition runs: the pages of the active document, whose
// words come back as one undoable edit, and a batch of picked files written as searchable copies
// into a chosen folder. Both report through the status line; the page run can be cancelled from
// the progress card.
#include <imgui.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/app.hpp"
#include "app/document_files.hpp"
#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "quirelet/ocr/recognizer.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/job_pace.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "review/ocr_area.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// Compared letter for letter with a page's error in finish_page_run, so it must stay equal to the
// text the engine gives for a skipped page.
constexpr std::string_view kAlreadyHasText = "the page already contains text";

// A semibold heading over a framed group with a 10-point margin, filled as the accessibility
// checker's groups are, so the review dialogs' sections look alike.
class Section {
 public:
  // Opens the group and leaves it open: everything drawn while the object lives lands inside the
  // frame.
  Section(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view id, std::string_view heading, float width,
          float height) {
    {
      const FontScope semibold(ui, ui::kSemiboldFamily, 13);
      ui::kit::label(ui, tr(heading));
    }
    // Dear ImGui reads the background, rounding and padding when the child window begins, so all
    // three are set before it.
    fill_.emplace(ImGuiCol_ChildBg, ui::kit::to_color(palette.hover));
    rounding_.emplace(ImGuiStyleVar_ChildRounding, 6.0F);
    padding_.emplace(ImGuiStyleVar_WindowPadding, ImVec2(10, 10));
    child_.emplace(std::string(id).c_str(), ImVec2(width, height), true,
                   ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
  }
  // Not copyable, since a second object would end the same child and undo the same styles again.
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  ~Section() {
    // The child ends first and the styles go back in the reverse of the order they were set. The
    // resets are written out, though the members' own destruction would do the same, so that the
    // gap below falls outside the group.
    child_.reset();
    padding_.reset();
    rounding_.reset();
    fill_.reset();
    ui::kit::space_between(8);
  }

 private:
  std::optional<ui::kit::StyleColorGuard> fill_;
  std::optional<ui::kit::StyleVarGuard> rounding_;
  std::optional<ui::kit::StyleVarGuard> padding_;
  std::optional<ui::kit::ChildGuard> child_;
};

// Draws three options over one enum value, then the two range fields on the line of the third. The
// fields edit the options directly and show 1-based pages.
void page_choice_rows(ui::kit::Ui& ui, OcrOptions& options, std::uint64_t page_count, const ui::Palette& palette) {
  if (ui::kit::radio_option(ui, tr("All pages"), options.page_choice == OcrPageChoice::AllPages, palette).clicked) {
    options.page_choice = OcrPageChoice::AllPages;
  }
  if (ui::kit::radio_option(ui, tr("Current page"), options.page_choice == OcrPageChoice::CurrentPage, palette)
          .clicked) {
    options.page_choice = OcrPageChoice::CurrentPage;
  }
  ui::kit::WidgetOptions narrow;
  narrow.id = "ocr-range";
  ImGui::SetNextItemWidth(80);
  if (ui::kit::radio_option(ui, tr("From"), options.page_choice == OcrPageChoice::Range, palette, narrow).clicked) {
    options.page_choice = OcrPageChoice::Range;
  }
  ui::kit::WidgetOptions range;
  // Read after the three options, so picking "From" enables the fields in the same frame.
  range.enabled = options.page_choice == OcrPageChoice::Range;
  // At least 1, so the fields never get an upper bound below their lower one.
  const std::uint64_t top = std::max<std::uint64_t>(page_count, 1);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(70);
  (void)ui::kit::number_field(ui, tr("First page"), options.first_page, 1, top, range);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr("to"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(70);
  (void)ui::kit::number_field(ui, tr("Last page"), options.last_page, 1, top, range);
}

void settings_row_label(ui::kit::Ui& ui, std::string_view text) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  // Moves the label down to the text line of the framed box beside it.
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr(text));
  ImGui::TableNextColumn();
}

void ocr_settings_ui(ui::kit::Ui& ui, std::string& language, std::uint32_t& resolution) {
  // With no table begun, no EndTable may follow, so the function leaves at once.
  if (!ImGui::BeginTable("ocr-settings", 2)) return;
  // Shared by the three boxes below. It means something only right after a box reports a change,
  // so it must not be read at any other time.
  std::size_t picked = 0;
  settings_row_label(ui, "Document language");
  // The language's own name, the same in every interface language.
  const std::vector<std::string> languages = {"English"};
  // A stored language other than "en" leaves the list without a current item, and choosing the
  // entry stores "en".
  const std::optional<std::size_t> english = language == "en" ? std::optional<std::size_t>(0) : std::nullopt;
  if (ui::kit::choice_box(ui, tr("Document language"), "English", languages, english, picked, 220).changed) {
    language = "en";
  }
  settings_row_label(ui, "Output");
  // There is a single kind of output, so the box only informs and its answer is dropped.
  const std::vector<std::string> outputs = {std::string(tr("Searchable Image (Exact)"))};
  const std::string_view output_hovers[] = {tr("Adds invisible text over each word; the page image is not changed")};
  (void)ui::kit::choice_box(ui, tr("Output"), outputs.front(), outputs, 0, picked, 220, {}, output_hovers);
  settings_row_label(ui, "Downsample to");
  std::vector<std::string> resolutions;
  // Stays empty when the stored resolution is not among those offered; the box then still shows
  // its label. 300 gives index 1.
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < kOcrResolutions.size(); ++i) {
    resolutions.push_back(resolution_label(kOcrResolutions[i]));
    if (kOcrResolutions[i] == resolution) current = i;
  }
  if (ui::kit::choice_box(ui, tr("Downsample to"), resolution_label(resolution), resolutions, current, picked, 220)
          .changed) {
    // The labels were built from this same array in the same order, so the picked position fits
    // it.
    resolution = kOcrResolutions[picked];
  }
  ImGui::EndTable();
}

}  // namespace

// Neither command starts a run: one opens the dialog, the other the file picker, and the run
// follows from their answers.
bool OcrArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "ocr.recognize") {
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::RecognizeText));
  } else if (id == "ocr.recognize_batch") {
    app_.pick_files_to_open(PickPurpose::RecognizeText);
  } else {
    return false;
  }
  return true;
}

// Draws the page choice, the settings, a note when the model files are missing, and the buttons.
// The choices are edited in place in `state_.options`, so they remain after Cancel and also serve
// the batch run, which takes its language and resolution from them.
void OcrArea::draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  OcrOptions& options = state_.options;
  // Asked every frame, so models put in place while the dialog is open count at once.
  state_.models_found = ocr::locate_ocr_models().has_value();
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  const std::uint64_t page_count =
      session != nullptr ? std::max<std::uint64_t>(session->inspection.pages.size(), 1) : 1;
  // Done on each frame before the fields are drawn, so a range kept from a longer document is cut
  // to the active one: 8 to 12 becomes 5 to 5 in a document of five pages.
  clamp_ocr_range(options, page_count);
  {
    // The braces matter: the group closes when this object is destroyed, and without them the
    // Settings group would open inside it.
    const Section pages(app_.ui(), palette, "ocr-pages", "Pages", width, 112);
    page_choice_rows(app_.ui(), options, page_count, palette);
  }
  {
    const Section settings(app_.ui(), palette, "ocr-settings-group", "Settings", width, 100);
    ocr_settings_ui(app_.ui(), options.language, options.resolution);
  }
  if (!state_.models_found) {
    {
      const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
      ui::kit::label(app_.ui(),
                     tr("Text recognition isn't installed: its model files are missing. Reinstall Vellumor, or "
                        "set QUIRELET_MODELS to the folder that holds them."));
    }
    ui::kit::space_between(6);
  }
  ui::kit::space_before_end_row(6);
  // The dialog's own layout puts "Recognize text" at the right edge with "Cancel" to its left,
  // as every dialog of the host ends; the review row from the left edge stays Compare's.
  const ConfirmAnswer answer = dialog_button_row(app_.ui(), "Recognize text", state_.models_found, width, palette);
  // The button is enabled only when the models were found in this frame. Confirming just sets a
  // flag in the outcome; the run is not started from here.
  if (answer.confirmed) {
    outcome.recognize = true;
    outcome.close = true;
  }
  if (answer.cancelled) outcome.close = true;
}

// Checks that a document is open, that no page run is registered and that the document can be
// edited, then launches the job. The run is registered only once its thread has started, so a
// failed launch doesn't block the next try.
void OcrArea::start_page_run() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  if (state_.page_run) {
    app_.set_status(std::string(tr("Text recognition is already running")));
    return;
  }
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  if (session == nullptr) return;
  // Refused before the slow work, since the words could not be added to a read-only document at
  // the end.
  if (session->read_only_reason) {
    app_.set_status(*session->read_only_reason);
    return;
  }
  // The pages and options are fixed here, so changing the dialog or the current page later does
  // not affect a run under way.
  auto job = engine::prepare_ocr_job(app_.engine(), tab->document_id, ocr_page_list(state_.options, tab->current_page),
                                     recognition_options(state_.options));
  if (!job) return;
  auto progress = std::make_shared<OcrPagesProgress>();
  // Written without the lock, which is fine only before the launch: no other thread knows the
  // record yet.
  progress->total = job->selected.size();
  progress->pace = ui::shell::job_pace_from_environment();
  // The callback holds the handle itself and not this area, so the worker can still ask for a
  // repaint without touching the area's state.
  const std::shared_ptr<ui::shell::UiHandle> handle = app_.ui_handle();
  if (auto launched = launch_ocr_pages_job(std::move(*job), progress, [handle] { handle->request_repaint(); });
      !launched) {
    // Nothing runs, so nothing stays registered.
    app_.set_status(ui::fill_placeholders(tr("Couldn't start text recognition: {e}"), {{"e", launched.error()}}));
    return;
  }
  state_.page_run = PageRecognitionRun{std::move(progress), tab->document_id};
  // Shows the first progress text now and asks for the next repaint, so the run is visible without
  // waiting for another frame.
  poll();
}

// Only sets the flag; the worker sees it the next time it reports. The run stays registered until
// the worker ends, and the pages finished by then are still applied.
void OcrArea::cancel_page_run() {
  if (!state_.page_run) return;
  const std::lock_guard lock(state_.page_run->progress->mutex);
  state_.page_run->progress->cancel = true;
}

void OcrArea::choose_folder(std::vector<PickedFile> files) {
  if (state_.file_run) {
    app_.set_status(std::string(tr("Text recognition is already running")));
    return;
  }
  // Taken before the folder is asked for, so the batch uses the choices as they were when the
  // files were picked.
  engine::OcrOptions options = recognition_options(state_.options);
  platform::FileDialogSpec request;
  request.title = std::string(tr("Choose a folder for the searchable files"));
  app_.request_file_dialog(platform::FileDialogKind::ChooseFolder, std::move(request), {},
                           [files = std::move(files), options](App& app, std::vector<std::string> paths) mutable {
                             if (paths.empty()) return;
                             app.start_file_recognition(std::move(files), std::move(options), paths.front());
                           });
}

void OcrArea::start_file_run(std::vector<PickedFile> files, engine::OcrOptions options, std::filesystem::path folder) {
  // Tested again though choose_folder did so, because another batch may have started while the
  // folder dialog was open.
  if (state_.file_run) {
    app_.set_status(std::string(tr("Text recognition is already running")));
    return;
  }
  auto progress = std::make_shared<OcrFilesProgress>();
  progress->total = files.size();
  // The interface language is taken along by address, so the worker words its notice in the
  // language in use at this moment.
  OcrBatchJob job{std::move(files), std::move(options), std::move(folder), &ui::current_language()};
  const std::shared_ptr<ui::shell::UiHandle> handle = app_.ui_handle();
  if (auto launched = launch_ocr_files_job(std::move(job), progress, [handle] { handle->request_repaint(); });
      !launched) {
    app_.set_status(ui::fill_placeholders(tr("Couldn't start text recognition: {e}"), {{"e", launched.error()}}));
    return;
  }
  // Set only after a successful launch: a non-null pointer is what marks a batch as running.
  state_.file_run = std::move(progress);
  poll();
}

// Looks at the batch first and then at the page run; the two are independent and may both be under
// way. Each is copied out under its lock and acted on without it, so the worker is not held up by
// the drawing.
void OcrArea::poll() {
  const auto show_progress = [this](std::string text) {
    if (progress_replaces_notice(text, app_.status())) app_.set_status(std::move(text));
    // Asks for another frame in 0.2 seconds, so the progress moves on even when the user does
    // nothing.
    app_.ui_handle()->request_repaint_after(0.2);
  };
  if (state_.file_run) {
    std::optional<std::string> notice;
    bool broken = false;
    std::uint64_t current = 0;
    std::uint64_t total = 0;
    {
      // The lock lasts only for these copies. It must be released before the reset below, which
      // may drop the last reference and destroy the mutex with the record.
      const std::lock_guard lock(state_.file_run->mutex);
      notice = state_.file_run->notice;
      broken = state_.file_run->broken;
      current = state_.file_run->current;
      total = state_.file_run->total;
    }
    // Tested before the notice, as a broken batch has no notice to show. The run is dropped and
    // the status line left as it is.
    if (broken) {
      state_.file_run.reset();
    } else if (notice) {
      state_.file_run.reset();
      app_.set_status(std::move(*notice));
    } else {
      show_progress(recognition_progress_text(true, current, total));
    }
  }
  if (!state_.page_run) return;
  // The progress card's Cancel belongs to the optimizer while that runs.
  const bool owns_card = !app_.optimizer_job_running();
  // Taking a request uses it up, so it is asked for only when the card belongs to this run;
  // otherwise the optimizer's request would be lost. This stands before the lock below because
  // cancel_page_run takes the same mutex.
  if (owns_card && app_.take_job_cancel_request()) cancel_page_run();
  OcrPagesProgress& progress = *state_.page_run->progress;
  RecognitionState state = RecognitionState::Running;
  std::vector<engine::OcrPageResult> pages;
  std::string error;
  bool broken = false;
  bool cancelling = false;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  {
    const std::lock_guard lock(progress.mutex);
    state = progress.state;
    broken = progress.broken;
    cancelling = progress.cancel;
    done = progress.done;
    total = progress.total;
    // Moved and not copied, which is right only because a run that is Done is unregistered below
    // and never read again.
    if (state == RecognitionState::Done) pages = std::move(progress.pages);
    error = progress.error;
  }
  // `broken` has to be tested as well, because a faulted job leaves its state at Running.
  if (state == RecognitionState::Running && !broken) {
    show_progress(recognition_progress_text(false, done, total));
    if (owns_card) {
      // A total of 0 shows an empty bar and avoids the division; 3 of 12 pages gives 0.25.
      const float fraction = total == 0 ? 0.0F : static_cast<float>(done) / static_cast<float>(total);
      app_.show_job_progress(
          JobProgress{cancelling ? std::string(tr("Cancelling\u2026")) : recognition_progress_text(false, done, total),
                      fraction, !cancelling});
    }
    return;
  }
  // Unregisters the run before its result is handled, so a new one can start from here on. The
  // local copy keeps the progress record alive until the function returns.
  const PageRecognitionRun run = *std::exchange(state_.page_run, std::nullopt);
  if (owns_card) {
    // Clears the card, then discards a cancel request that came too late for this run, so that it
    // can't stop the next job.
    app_.show_job_progress(std::nullopt);
    (void)app_.take_job_cancel_request();
  }
  if (broken) return;
  // The recogniser could not be loaded, so there are no pages and its error is all there is to
  // say.
  if (state == RecognitionState::Failed) {
    app_.set_status(std::move(error));
    return;
  }
  finish_page_run(run, std::move(pages));
}

// The words go to the document the run was started on, whichever tab is active by now. If the
// engine refuses them, its reason is shown in place of a summary.
void OcrArea::finish_page_run(const PageRecognitionRun& run, std::vector<engine::OcrPageResult> pages) {
  const auto applied = engine::apply_ocr_results(app_.engine(), run.document, pages);
  if (!applied) {
    app_.set_status(applied.error().describe());
    return;
  }
  std::uint64_t recognized = 0;
  std::uint64_t noted = 0;
  for (const engine::OcrPageResult& page : pages) {
    // Of five pages with three recognised, one skipped for its text and one failed, the summary
    // says "on 3 pages; 1 page already had text". The failed one is in neither count.
    if (!page.error) {
      ++recognized;
    } else if (*page.error == kAlreadyHasText) {
      // Only a page skipped for its text is said to have had text; a page that failed is not.
      ++noted;
    }
  }
  app_.set_status(page_run_summary(*applied, recognized, noted));
}

// A snapshot of the dialog's choices and of which runs are registered. `models_found` is the value
// from the last time the dialog was drawn and is not looked up anew.
nlohmann::json OcrArea::report() const {
  const OcrOptions& options = state_.options;
  // In the order of OcrPageChoice, whose values 0 to 2 index it below; a new choice needs its name
  // here too.
  constexpr std::array<const char*, 3> kChoices = {"all", "current", "range"};
  return {{"language", options.language},
          {"first_page", options.first_page},
          {"last_page", options.last_page},
          {"resolution", options.resolution},
          {"pages", kChoices[static_cast<std::size_t>(options.page_choice)]},
          {"models_found", state_.models_found},
          {"page_run", state_.page_run.has_value()},
          {"file_run", state_.file_run != nullptr}};
}

}  // namespace quirelet::gui
