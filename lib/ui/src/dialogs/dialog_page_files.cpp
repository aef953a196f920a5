// The dialogs that move pages between the open document and files: Extract pages (into a new tab
// or one file per page), Split document, Insert pages from file, Replace pages, and Revert.
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/app.hpp"
#include "app/picked_files.hpp"
#include "app/save_preset.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "dialogs/page_files_area.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::fill_placeholders;
using ui::tr;

// Gives nothing when the engine holds no document with this id, so callers can tell "gone" from
// any revision number. The number is recorded before a dialog asks for a folder or file and
// compared again afterwards, to learn whether the document changed in between.
std::optional<std::uint64_t> revision_of_document(const engine::Engine& engine, std::uint64_t id) {
  const engine::DocumentSession* session = engine.find(id);
  return session != nullptr ? std::optional(session->revision) : std::nullopt;
}

// Only exactly 1 takes the singular text, which is used as it stands with no placeholder filled; 0
// goes through the plural, as in "0 pages selected."
std::string count_line(std::string_view one, std::string_view many, std::uint64_t n) {
  return n == 1 ? std::string(tr(one)) : fill_placeholders(tr(many), {{"n", std::to_string(n)}});
}

// The split dialog's choice of one part per first-level bookmark, greyed when there is none.
void split_by_bookmarks_choice(ui::kit::Ui& ui, const ui::Palette& palette, SplitMode& mode, std::size_t top_level) {
  // The number is part of the label, so a document without top-level bookmarks shows "(0)" beside
  // the greyed choice.
  const std::string text = fill_placeholders(tr("Top-level bookmarks ({n})"), {{"n", std::to_string(top_level)}});
  ui::kit::WidgetOptions options;
  options.enabled = top_level > 0;
  if (ui::kit::radio_option(ui, text, mode == SplitMode::Bookmarks, palette, options).clicked) {
    mode = SplitMode::Bookmarks;
  }
}

// The engine's reason why a file can't be used, without the file's name that its text begins
// with: the notice names the file itself, and "Couldn't use a.pdf: couldn't use a.pdf: …" would
// say it twice.
std::string unusable_reason(const engine::EngineError& error, const std::string& name) {
  // The full description is the fallback: it is returned for any other kind of error, and for a
  // CouldNotUse text that doesn't begin with this exact name.
  const std::string text = error.describe();
  const auto* unusable = std::get_if<engine::EngineError::CouldNotUse>(&error.kind());
  if (unusable == nullptr || !unusable->what.starts_with(name + ": ")) return text;
  // The 2 skips the colon and the space. For the name "a.pdf" and the text "a.pdf: no pages", 5 +
  // 2 = 7 characters are dropped and "no pages" is left.
  return unusable->what.substr(name.size() + 2);
}

}  // namespace

std::optional<std::uint64_t> PageFilesArea::active_document() const {
  const DocumentTab* tab = app_.active_tab();
  return tab != nullptr ? std::optional(tab->document_id) : std::nullopt;
}

// Each of these commands only opens a dialog or asks for a file; the document is changed later,
// from the dialog's outcome. False means the id isn't handled here and nothing was done.
bool PageFilesArea::run_command(std::string_view id) {
  if (id == "page.extract") {
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::Extract));
  } else if (id == "page.split") {
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::Split));
  } else if (id == "file.revert") {
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::Revert));
  } else if (id == "page.replace") {
    replace_pages_command();
  } else {
    return false;
  }
  return true;
}

// ---- Extract pages ----

void PageFilesArea::draw_extract_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  // The selected pages, else the current page; none without a document.
  const std::size_t count = app_.target_pages().size();
  ui::kit::label(app_.ui(), count_line("1 page selected.", "{n} pages selected.", count));
  // The boxes are bound to the stored forms, not to copies, so extract_pages finds the choices
  // there after the dialog has closed and the next opening shows them again.
  PageFileForms& forms = forms_;
  (void)ui::kit::check_box(app_.ui(), tr("Delete pages after extracting"), forms.extract_delete_after);
  (void)ui::kit::check_box(app_.ui(), tr("Extract pages as separate files"), forms.extract_separate_files);
  ui::kit::space_before_end_row(12);
  extract_dialog_buttons(app_.ui(), outcome.extract, outcome.close, width, palette);
}

void PageFilesArea::extract_pages() {
  // Text still being typed into a page belongs in the extracted pages.
  if (!app_.flush_pending_edits()) return;
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  // The id is copied because the work outlasts this look at the tab: another tab may open below,
  // or a folder answer may arrive later, and both must still name the document the pages came
  // from.
  const std::uint64_t document = tab->document_id;
  // These are zero-based page indexes, and the same list is used for extracting and for deleting,
  // so both act on the same pages.
  const std::vector<std::uint64_t> pages = app_.target_pages();
  if (pages.empty()) return;
  const engine::DocumentSession* session = app_.engine().find(document);
  const std::string stem = session != nullptr ? document_stem(session->display_name) : std::string();
  const PageFileForms& forms = forms_;
  // Without separate files, all pages go into one new PDF that opens as a document of its own, and
  // nothing is written to disk here.
  if (!forms.extract_separate_files) {
    auto bytes = app_.engine().extract_pages(document, pages);
    if (!bytes) {
      app_.set_status(fill_placeholders(tr("Couldn't extract pages: {e}"), {{"e", bytes.error().describe()}}));
      return;
    }
    // Deleting comes after this test, so a result that couldn't be opened leaves the source pages
    // in place.
    if (!app_.open_result(stem + " (extract).pdf", std::move(*bytes),
                          count_line("Extracted 1 page", "Extracted {n} pages", pages.size()))) {
      return;
    }
    // An edit names no document and goes to the active tab, which after open_result is no longer
    // sure to be the source. The source tab is therefore activated first; without that the
    // deletion could hit the extracted copy.
    if (forms.extract_delete_after) {
      (void)app_.activate_tab_of(document);
      (void)app_.apply_edit({engine::EditOperation::DeletePages{pages}});
    }
    return;
  }
  // The revision is recorded before the folder is asked for. The page indexes stored with it mean
  // something only for that revision, which write_extracted_files checks before it deletes.
  PendingExtraction pending{
      revision_of_document(app_.engine(), document), pages, document, forms.extract_delete_after, {}};
  // All files are built in memory before a folder is asked for, so a page that fails to extract
  // ends the command with nothing written and nothing deleted.
  for (const std::uint64_t page : pages) {
    auto bytes = app_.engine().extract_pages(document, {page});
    if (!bytes) {
      app_.set_status(fill_placeholders(tr("Couldn't extract pages: {e}"), {{"e", bytes.error().describe()}}));
      return;
    }
    // Page indexes count from zero but file names from one: with the stem "report", index 4
    // becomes "report (page 5).pdf".
    pending.files.push_back({stem + " (page " + std::to_string(page + 1) + ").pdf", std::move(*bytes)});
  }
  // Automation's preset path is the chosen folder: nothing is asked.
  if (save_answered_by_preset(app_.preset_path(), [&](const std::string& folder) {
        write_extracted_files(pending, folder);
        return true;
      })) {
    return;
  }
  platform::FileDialogSpec request;
  request.title = std::string(tr("Choose a folder for the extracted pages"));
  // The extraction is moved into the callback, which then owns the bytes and the page list until
  // the folder is known; nothing here refers to this method's locals any more.
  app_.request_file_dialog(platform::FileDialogKind::ChooseFolder, std::move(request), {},
                           [this, pending = std::move(pending)](App&, std::vector<std::string> folders) {
                             write_extracted_files(pending, folders.front());
                           });
}

// Writes the files in order and stops at the first failure. Each file is written atomically but
// the set is not: if the third of five fails, the first two stay in the folder and the last two
// are never tried.
bool write_files_to_folder(AreaContext& app, const std::vector<FileToSave>& files, const std::string& folder) {
  for (const FileToSave& file : files) {
    const auto bytes = file.bytes.span();
    if (auto written =
            ui::shell::write_file_atomically(std::filesystem::path(folder) / file.name, base::text_view(bytes));
        !written) {
      app.set_status(
          fill_placeholders(tr("Couldn't write {name}: {e}"), {{"name", file.name}, {"e", written.error()}}));
      // The false result matters beyond the message: it keeps write_extracted_files from deleting
      // pages whose files were not all written.
      return false;
    }
  }
  const std::string n = std::to_string(files.size());
  // One file has its own sentence, since the plural text can't be made singular by filling in a
  // number. An empty list also counts as success and reports 0 files.
  app.set_status(files.size() == 1 ? fill_placeholders(tr("Wrote 1 file to {dir}"), {{"dir", folder}})
                                   : fill_placeholders(tr("Wrote {n} files to {dir}"), {{"n", n}, {"dir", folder}}));
  return true;
}

void save_files_to_folder(AreaContext& app, std::vector<FileToSave> files, std::string title) {
  // Automation's preset path is the chosen folder: nothing is asked.
  if (save_answered_by_preset(app.preset_path(),
                              [&](const std::string& folder) { return write_files_to_folder(app, files, folder); })) {
    return;
  }
  platform::FileDialogSpec request;
  request.title = std::move(title);
  // Preset and chooser end in the same write_files_to_folder, so both give the same files and
  // messages. The list can be moved here because the preset path, which only borrowed it, has
  // already returned if it applied.
  app.request_file_dialog(platform::FileDialogKind::ChooseFolder, std::move(request), {},
                          write_files_answer(app, std::move(files)));
}

// The callback owns the files but holds the context by reference, so the context has to outlive
// the open dialog.
PickerCallback write_files_answer(AreaContext& app, std::vector<FileToSave> files) {
  return [&app, files = std::move(files)](App&, const std::vector<std::string>& folders) {
    // An answer without a folder writes nothing and leaves the status line as it was. The write
    // result is dropped because write_files_to_folder has already reported it.
    if (!folders.empty()) (void)write_files_to_folder(app, files, folders.front());
  };
}

namespace {

// The path is the complete target, so the file's own name plays no part in where the bytes go, and
// the message shows the path.
bool write_saved_file(AreaContext& app, const FileToSave& file, const std::string& path) {
  const auto bytes = file.bytes.span();
  if (auto written = ui::shell::write_file_atomically(path, base::text_view(bytes)); !written) {
    app.set_status(fill_placeholders(tr("Couldn't save: {e}"), {{"e", written.error()}}));
    return false;
  }
  app.set_status(fill_placeholders(tr("Saved {name}"), {{"name", path}}));
  return true;
}

}  // namespace

// One file is saved through a save dialog with its suggested name, as the certificate, image and
// report screens ask; only several files at once go to a chosen folder.
void save_file_as(AreaContext& app, FileToSave file, std::string title, std::vector<platform::FileFilter> filters) {
  // Automation's preset path is the answer of the save dialog: nothing is asked.
  if (save_answered_by_preset(app.preset_path(),
                              [&](const std::string& path) { return write_saved_file(app, file, path); })) {
    return;
  }
  platform::FileDialogSpec request;
  request.title = std::move(title);
  request.filters = std::move(filters);
  // This is only the suggestion shown in the dialog; the file is written under whatever path comes
  // back.
  request.file_name = file.name;
  app.request_file_dialog(platform::FileDialogKind::SaveFile, std::move(request), {},
                          save_bytes_answer(app, std::move(file)));
}

// The single-file counterpart of write_files_answer, under the same terms: it owns the file,
// borrows the context, and does nothing for an empty answer.
PickerCallback save_bytes_answer(AreaContext& app, FileToSave file) {
  return [&app, file = std::move(file)](App&, const std::vector<std::string>& paths) {
    if (!paths.empty()) (void)write_saved_file(app, file, paths.front());
  };
}

void PageFilesArea::write_extracted_files(const PendingExtraction& pending, const std::string& folder) {
  // Files come first and deletion second, so a failed or partial write never costs the document
  // its pages.
  if (!write_files_to_folder(app_, pending.files, folder) || !pending.delete_after) return;
  const std::optional<std::uint64_t> now = revision_of_document(app_.engine(), pending.document);
  // Deleting by stored index is right only if the document still has the recorded revision and is
  // still the active one, since the edit goes to the active tab. Pages extracted at revision 7
  // stay in place if it is now at 8. A revision missing on either side counts as changed.
  const bool unchanged = now && pending.revision && *now == *pending.revision && active_document() &&
                         *active_document() == pending.document;
  if (!unchanged) {
    // Set after the message about the written files, because the user needs to learn that the
    // second half of the request was not carried out.
    app_.set_status(
        std::string(tr("The pages were extracted but not deleted, because the document changed while you "
                       "were choosing a folder.")));
    return;
  }
  (void)app_.apply_edit({engine::EditOperation::DeletePages{pending.pages}});
}

// ---- Split document ----

void PageFilesArea::draw_split_dialog(DialogOutcome& outcome, const ui::Palette& palette) {
  const DocumentTab* tab = app_.active_tab();
  // Without a document there is nothing to split: the dialog shows no choices and no buttons.
  if (tab == nullptr) return;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  // A tab whose document the engine doesn't hold counts as 0 pages; the page field below raises
  // that to 1 so its range never runs backwards.
  const std::uint64_t pages = session != nullptr ? session->inspection.pages.size() : 0;
  // A file cannot start before the first page, so the first page alone gives no cut point and
  // the choice is off until another page is selected.
  const std::vector<std::uint64_t> selected = selection_split_points(app_.selected_pages());
  const std::vector<TopBookmark> bookmarks =
      engine::DocumentSession::top_level_bookmarks(app_.engine(), tab->document_id);
  SplitForm& form = forms_.split;
  // Done before anything is drawn, so that a selection cleared since the last frame can't leave
  // the greyed choice as the active one.
  if (selected.empty() && form.split_mode == SplitMode::SelectedPages) form.split_mode = SplitMode::PageCount;
  // Writes the mode only on a click, so the choices share the one stored value and exactly the
  // matching one shows as chosen.
  const auto radio = [&](std::string_view text, SplitMode mode, bool enabled) {
    ui::kit::WidgetOptions options;
    options.enabled = enabled;
    if (ui::kit::radio_option(app_.ui(), text, form.split_mode == mode, palette, options).clicked)
      form.split_mode = mode;
  };
  // The row under a choice is off as a whole, its label greyed with its field, while another
  // choice is made; the label stands on the field's text line.
  const auto indented = [&](bool enabled, std::string_view text, auto&& field) {
    // Must be matched by the Unindent of the same 24 at the end, or every later row of the dialog
    // would shift right.
    ImGui::Indent(24);
    ui::kit::WidgetOptions options;
    options.enabled = enabled;
    // Covers the label as well as the field until the lambda returns; the enabled flag in the
    // options is passed to the field only.
    const ui::kit::DisabledGuard off(!enabled);
    ImGui::AlignTextToFramePadding();
    ui::kit::label(app_.ui(), text);
    ImGui::SameLine();
    field(options);
    ImGui::Unindent(24);
  };
  radio(tr("Number of pages"), SplitMode::PageCount, true);
  // The mode is compared after its radio was drawn, so a click on the choice enables this row in
  // the same frame.
  indented(form.split_mode == SplitMode::PageCount, tr("Pages per file"), [&](const ui::kit::WidgetOptions& options) {
    (void)ui::kit::number_field(app_.ui(), tr("Pages per file"), form.split_pages_per_file, 1,
                                std::max<std::uint64_t>(pages, 1), options);
  });
  radio(tr("File size"), SplitMode::FileSize, true);
  indented(form.split_mode == SplitMode::FileSize, tr("At most"), [&](const ui::kit::WidgetOptions& options) {
    (void)ui::kit::decimal_field(app_.ui(), tr("At most"), form.split_max_mb, 0.05, 2000, "%.2f MB",
                                 ui::kit::DragSpeed{0.1F}, options);
  });
  split_by_bookmarks_choice(app_.ui(), palette, form.split_mode, bookmarks.size());
  radio(tr("Before each selected page (select pages in Organize)"), SplitMode::SelectedPages, !selected.empty());
  ui::kit::space_between(8);
  // Text and request come from one call on the same form values, so the split that is handed on is
  // the one the preview describes.
  SplitPreview preview = split_preview(form, pages, selected, bookmarks);
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::to_color(palette.text_weak));
    ui::kit::label(app_.ui(), preview.text);
  }
  // Replaced on each drawn frame, so the draft follows the latest choices. The move comes last
  // because the text of the same preview is drawn above.
  outcome.split_draft = std::move(preview.pending);
}

void PageFilesArea::split_document(const SplitRequest& request) {
  // Text still being typed into a page belongs in the parts.
  if (!app_.flush_pending_edits()) return;
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const std::uint64_t document = tab->document_id;
  const engine::DocumentSession* session = app_.engine().find(document);
  // The stem begins the names of the parts, so a missing session falls back to a plain word
  // instead of leaving it empty.
  const std::string stem = session != nullptr ? document_stem(session->display_name) : std::string("document");
  // Filled only by the bookmark branch below. It stays empty for the other ways of splitting, so
  // split_part_names gets titles only when the cuts were made at bookmarks.
  std::vector<TopBookmark> bookmarks;
  // The lambda spells out its return type because its branches must all give the same one for
  // std::visit. Whichever way was chosen, the result is one list of parts or one error.
  std::expected<std::vector<engine::SplitPart>, engine::EngineError> parts = std::visit(
      [&](const auto& how) -> std::expected<std::vector<engine::SplitPart>, engine::EngineError> {
        using How = std::decay_t<decltype(how)>;
        if constexpr (std::is_same_v<How, SplitRequest::Every>) {
          return app_.engine().split_document(document, engine::EveryPages{how.count});
        } else if constexpr (std::is_same_v<How, SplitRequest::Before>) {
          return app_.engine().split_document(document, engine::AtPages{how.starts});
        } else if constexpr (std::is_same_v<How, SplitRequest::MaxBytes>) {
          return app_.engine().split_by_size(document, how.bytes);
        } else {
          // This last branch takes whatever the tests above don't name, so a new kind of request
          // needs its own test or it would be split by bookmarks. The bookmarks are read again
          // here, after the pending edits were flushed, and not taken from the dialog.
          bookmarks = engine::DocumentSession::top_level_bookmarks(app_.engine(), document);
          engine::AtPages starts;
          // Only the pages decide the cuts: bookmarks on pages 0, 4 and 9 ask for parts starting
          // at those three. The titles are kept for naming.
          for (const auto& [page, title] : bookmarks) starts.starts.push_back(page);
          return app_.engine().split_document(document, starts);
        }
      },
      request.how);
  if (!parts) {
    app_.set_status(fill_placeholders(tr("Couldn't split: {e}"), {{"e", parts.error().describe()}}));
    return;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (const engine::SplitPart& part : *parts) ranges.emplace_back(part.first_page, part.last_page);
  // Names are matched to parts by position in the loop below, so this list has to keep the order
  // of the ranges and hold one name for each.
  const std::vector<std::string> names = split_part_names(stem, ranges, bookmarks);
  std::vector<FileToSave> files;
  for (std::size_t i = 0; i < parts->size(); ++i) files.push_back({names[i], (*parts)[i].bytes});
  // The folder chooser's title stays in English; only the accessibility report's is translated.
  save_files_to_folder(app_, std::move(files), std::string("Choose a folder for the split files"));
}

// ---- Insert and replace pages from files ----

void PageFilesArea::insert_pages_command() {
  const auto id = active_document();
  if (!id) {
    app_.set_status(std::string(tr("Open a document first")));
    return;
  }
  // A position left from an earlier request must not steer this insertion. It is dropped here and
  // not in ask_for_pages_to_insert, so that one can also be used while a position is to be kept.
  app_.forget_insert_position();
  ask_for_pages_to_insert();
}

void PageFilesArea::ask_for_pages_to_insert() {
  app_.pick_files_to_open(PickPurpose::InsertPages);
}

void PageFilesArea::replace_pages_command() {
  if (!active_document()) {
    app_.set_status(std::string(tr("Open a document first")));
    return;
  }
  platform::FileDialogSpec request;
  request.filters = {{"PDF", {"pdf"}}};
  // The pages are replaced in the document shown when the dialog was asked for, as it was then.
  app_.pick_open_paths(PickPurpose::ReplacePages, std::move(request), false);
}

void PageFilesArea::replace_pages_from_file(std::string name, base::SharedBytes bytes) {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  // Counting comes before the dialog opens: the page total limits its fields, and a file that
  // can't be read is reported here without showing the dialog at all.
  const auto counted = engine::count_file_pages(name, bytes);
  if (!counted) {
    app_.set_status(fill_placeholders(tr("Couldn't use {name}: {e}"),
                                      {{"name", name}, {"e", unusable_reason(counted.error(), name)}}));
    return;
  }
  const std::vector<std::uint64_t> pages = app_.target_pages();
  // The proposed run goes from the first to the last target page and includes gaps: indexes 2 and
  // 5 give pages 3 to 6. With no target pages it is the current page alone.
  const std::uint64_t first = pages.empty() ? tab->current_page : pages.front();
  const std::uint64_t last = pages.empty() ? tab->current_page : pages.back();
  // Indexes become one-based for the fields, and the replacement starts at page 1 of the file. The
  // state must be stored before the dialog opens, since the dialog closes itself when it finds
  // none.
  forms_.replacement_source = ReplacePagesState{revision_of_document(app_.engine(), tab->document_id),
                                                tab->document_id,
                                                std::move(name),
                                                std::move(bytes),
                                                *counted,
                                                ReplaceRanges{first + 1, last + 1, 1}};
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::ReplacePages));
}

void PageFilesArea::draw_replace_pages_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  if (!forms_.replacement_source) {
    outcome.close = true;
    return;
  }
  // A reference, so what the fields change is still there on the next frame and when
  // replace_pages_from_dialog takes the state.
  ReplacePagesState& state = *forms_.replacement_source;
  const engine::DocumentSession* session = active_document() ? app_.engine().find(*active_document()) : nullptr;
  // Never below 1, even without a session, so the page fields always have a valid range.
  const std::uint64_t n = std::max<std::uint64_t>(session != nullptr ? session->inspection.pages.size() : 1, 1);
  const std::uint64_t m = state.source_page_count;
  ReplaceRanges& ranges = state.ranges;
  // Repeated on each frame before the fields are drawn, because the last frame's entries or a
  // changed page count may have put the ranges out of bounds.
  ranges = clamp_replace_ranges(ranges, n, m);
  // Read before the range fields are drawn, so a change made in them reaches the end page and the
  // notice below on the next frame.
  const std::uint64_t k = ranges.count();
  ImGui::AlignTextToFramePadding();
  ui::kit::label(app_.ui(), tr("Original: replace pages"));
  ImGui::SameLine();
  page_range_fields(app_.ui(), ranges.replace_first_page, ranges.replace_last_page, n, true, palette.text_secondary);
  ImGui::AlignTextToFramePadding();
  ui::kit::label(app_.ui(), fill_placeholders(tr("Replacement: pages of {name}"), {{"name", state.source_name}}));
  ImGui::SameLine();
  (void)ui::kit::number_field(app_.ui(), "Replacement from", ranges.replace_source_first_page, 1,
                              last_replacement_start(k, m));
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  // The end is worked out and not entered, because both runs must be equally long: 3 pages
  // starting at page 4 end at 4 + 3 - 1 = 6.
  ui::kit::label(app_.ui(),
                 fill_placeholders(tr("to {n}"), {{"n", std::to_string(ranges.replace_source_first_page + k - 1)}}));
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ui::kit::label(app_.ui(), fill_placeholders(tr("of {name}"), {{"name", std::to_string(m)}}));
  ui::kit::space_between(6);
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::to_color(palette.text_weak));
    // A file shorter than the run to be replaced, m < k, shows the refusal, and the button row
    // gets the opposite test, so notice and button agree.
    ui::kit::label(app_.ui(), m < k ? tr("The replacement file doesn't have that many pages.")
                                    : tr("Only the page content changes: links, comments, form fields and bookmarks "
                                         "on the original pages stay."));
  }
  ui::kit::space_before_end_row(10);
  replace_pages_row(app_.ui(), m >= k, outcome.replace_pages, outcome.close, width, palette);
}

void PageFilesArea::replace_pages_from_dialog() {
  // Taking the state out and clearing it in one step means one confirmation can replace pages only
  // once. It also releases the file's bytes when the change is refused, and the file has to be
  // chosen again.
  auto state = std::exchange(forms_.replacement_source, std::nullopt);
  if (!state) return;
  const auto now = revision_of_document(app_.engine(), state->document);
  // Still the document the file was chosen for: its revision unchanged, or, for a document the
  // engine no longer holds, no revision recorded either (the edit then reports the engine's own
  // reason).
  if (!active_document() || *active_document() != state->document || now != state->revision) {
    app_.set_status(std::string(tr("The document changed while you were choosing a file, so nothing was changed.")));
    return;
  }
  const ReplaceRanges& r = state->ranges;
  engine::EditOperation::ReplacePages replace;
  // Back to zero-based indexes, in two lists of equal length that pair up by position. Replacing
  // pages 3 to 5 from source page 2 gives pages 2, 3, 4 and source pages 1, 2, 3.
  for (std::uint64_t p = r.replace_first_page; p <= r.replace_last_page; ++p) replace.pages.push_back(p - 1);
  for (std::uint64_t p = 0; p < r.count(); ++p) replace.source_pages.push_back(r.replace_source_first_page - 1 + p);
  replace.file_name = state->source_name;
  replace.bytes = state->source_bytes;
  (void)app_.apply_edit({std::move(replace)});
}

// ---- Revert ----

void PageFilesArea::draw_revert_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  const engine::DocumentSession* session = active_document() ? app_.engine().find(*active_document()) : nullptr;
  // Without a session the name is empty and the question is still drawn, with nothing between the
  // quotation marks.
  const std::string name = session != nullptr ? session->display_name : std::string();
  ui::kit::label(app_.ui(),
                 fill_placeholders(tr("Revert to the previously saved version of \u201c{name}\u201d? Changes "
                                      "since then can't be undone afterwards."),
                                   {{"name", name}}));
  // 12 points to the buttons, which the dialog host puts one item spacing under the body's end.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 12 - 2 * ImGui::GetStyle().ItemSpacing.y);
  const ConfirmAnswer answer = dialog_button_row(app_.ui(), "Revert", true, width, palette);
  // Only a flag is set here; the revert is left to whoever reads the outcome. Confirming closes
  // the dialog as well, while cancelling does nothing else.
  if (answer.confirmed) outcome.revert = true;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

}  // namespace quirelet::gui
