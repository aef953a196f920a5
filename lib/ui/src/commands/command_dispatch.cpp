// The one way every command runs: look the row up, check that it applies now, then act.
#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/ui/control/control_server.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using engine::CommandEnablement;
using engine::EditOperation;

// The English notice of a refused command, before translation; the page-mark one is a template
// whose {kind} names the missing mark.
std::string_view refusal_notice(CommandEnablement kind, bool tab_active) {
  if (kind == CommandEnablement::CanUndo) return "Nothing to undo";
  if (kind == CommandEnablement::CanRedo) return "Nothing to redo";
  if (!tab_active) return "Open a document first";
  switch (kind) {
    case CommandEnablement::PageEditing:
    case CommandEnablement::ContentEditing:
    case CommandEnablement::Commenting: return "The document's security settings don't allow this change";
    case CommandEnablement::FormFilling: return "This document has no form fields you can fill in";
    case CommandEnablement::FieldsPresent: return "This document has no form fields to flatten";
    case CommandEnablement::CommentsPresent: return "This document has no comments to flatten";
    case CommandEnablement::RedactionMarksPresent:
      return "There are no redaction marks (mark text, areas or pages first)";
    case CommandEnablement::HeaderFooterPresent:
    case CommandEnablement::WatermarkPresent:
    case CommandEnablement::BackgroundPresent: return "This document has no {kind} to change";
    case CommandEnablement::TwoPageView: return "Switch to two-page view first to show the cover page";
    default: return "Open a document first";
  }
}

std::string_view stamp_kind_word(std::optional<edit::StampKind> stamp) {
  switch (stamp.value_or(edit::StampKind::HeaderFooter)) {
    case edit::StampKind::Watermark: return "watermark";
    case edit::StampKind::Background: return "background";
    default: return "header or footer";
  }
}

}  // namespace

bool App::command_enabled(const engine::CommandSpec& command) const {
  if (const auto combine = combine_.history_gate(command)) return *combine;
  if (!engine_.command_available(command, workspace_.active_document())) return false;
  // The cover page shows only in the two-page layout.
  const DocumentTab* tab = workspace_.active_tab();
  return command.enablement != CommandEnablement::TwoPageView ||
         (tab != nullptr && tab->view.page_layout == PageLayout::TwoUp);
}

void App::refuse(const engine::CommandSpec& command) {
  const CommandEnablement kind = command.enablement;
  const bool tab_active = active_tab_.has_value();
  if (tab_active && (kind == CommandEnablement::SecurityChangeable || kind == CommandEnablement::SecurityRemovable)) {
    // Refused security changes say whether the document is restricted or simply not protected.
    engine::CommandSpec full_access;
    full_access.enablement = CommandEnablement::SecurityChangeable;
    workspace_.set_status(std::string(
        ui::tr(engine_.command_available(full_access, workspace_.active_document())
                   ? "This document isn't password-protected"
                   : "Only the document's owner can change its security (open it with the permissions password)")));
    return;
  }
  // The kind word is translated on its own before it fills the translated template.
  const std::string_view kind_word = ui::tr(stamp_kind_word(engine::required_page_mark(kind)));
  set_status_with(refusal_notice(kind, tab_active), {{"kind", kind_word}});
}

bool CommandDispatch::operator()(std::string_view id) const {
  const engine::CommandSpec* command = engine::find_command(id);
  if (command == nullptr) return false;
  if (!app_.command_enabled(*command)) {
    app_.refuse(*command);
    return false;
  }
  // A row of the table that no area carries out says so rather than seeming to work.
  if (!app_.run_action(*command)) {
    app_.set_status_with("{label} isn't available in this version yet",
                         {{"label", ui::tr_command_title(command->id, command->label)}});
  }
  return true;
}

bool App::run_command(std::string_view id) {
  // A fault inside a command must not take the window down: it becomes a notice, and whatever
  // the command changed before it stays changed.
  try {
    if (CommandDispatch{*this}(id)) return true;
  } catch (...) {
    set_status_with("That didn't work: an internal error stopped it ({m}). Your documents are unchanged.",
                    {{"m", base::current_exception_text()}});
    return true;
  }
  // A refused command is still one of the table's: its notice is the answer, and callers try
  // no other reading of the id.
  return engine::find_command(id) != nullptr;
}

bool App::run_action(const engine::CommandSpec& command) {
  // Each area carries out its own commands; the first that knows the id acts.
  if (run_operation_command(command.id) || run_document_command(command)) return true;
  if (home_.run_command(command)) return true;
  // View commands.
  if (chrome_area_.run_command(command)) return true;
  if (page_view_.run_view_command(command)) return true;
  if (measure_.run_measure_command(command)) return true;
  if (comment_tools_.run_command(command)) return true;
  if (form_page_.run_command(command)) return true;

  // Dialog commands.
  if (run_dialog_command(command)) return true;
  if (redaction_.run_command(command) || links_forms_.run_command(command)) return true;
  if (optimize_.run_command(command)) return true;
  if (export_.run_command(command)) return true;
  if (print_.run_command(command)) return true;
  if (a11y_.run_command(command)) return true;
  if (ocr_.run_command(command) || compare_.run_command(command)) return true;

  // Organizer, combine and action wizard commands.
  if (organizer_.run_command(command) || combine_.run_command(command)) return true;

  // Review commands.
  if (signing_.run_command(command)) return true;
  if (fill_sign_.run_command(command)) return true;
  if (scripts_.run_command(command)) return true;

  // Stamps, links and crop on the page.
  if (place_.run_command(command)) return true;
  if (form_data_.run_command(command)) return true;
  if (content_edit_.run_command(command)) return true;
  if (comments_.run_command(command)) return true;

  // Side panel and find bar commands.
  if (panels_frame_.run_command(command)) return true;
  return false;
}

bool App::run_document_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "file.close") {
    if (active_tab_) request_close_tab(*active_tab_);
  } else if (id == "file.close_all") {
    request_close_all_tabs();
  } else if (id == "file.save") {
    if (active_tab_) (void)save_tab(*active_tab_, false);
  } else if (run_file_command(id)) {
    return true;
  } else if (id == "edit.undo") {
    undo_command();
  } else if (id == "edit.redo") {
    redo_command();
  } else if (id == "page.rotate") {
    workspace_.apply_edit(EditOperation::RotatePages{workspace_.target_pages(), 90});
  } else if (id == "page.rotate_ccw") {
    workspace_.apply_edit(EditOperation::RotatePages{workspace_.target_pages(), -90});
  } else if (id == "page.delete") {
    workspace_.apply_edit(EditOperation::DeletePages{workspace_.target_pages()});
  } else if (id == "page.duplicate") {
    workspace_.apply_edit(EditOperation::DuplicatePages{workspace_.target_pages()});
  } else if (id == "page.insert_blank") {
    insert_blank_page();
  } else {
    return false;
  }
  return true;
}

// A blank page after the last target page, of that page's size as the view shows it.
void App::insert_blank_page() {
  const std::vector<std::uint64_t> pages = workspace_.target_pages();
  const auto id = workspace_.active_document();
  const engine::DocumentSession* session = id ? engine_.find(*id) : nullptr;
  if (pages.empty() || session == nullptr) return;
  const std::uint64_t last = pages.back();
  if (last >= session->inspection.pages.size()) return;
  const auto& page = session->inspection.pages[last];
  const engine::PageSize size{std::max(1.0, std::abs(double(page.width))),
                              std::max(1.0, std::abs(double(page.height)))};
  workspace_.apply_edit(EditOperation::InsertBlankPage{last + 1, size});
}

nlohmann::json App::command_rows() {
  nlohmann::json rows = nlohmann::json::array();
  for (const engine::CommandSpec& command : engine::command_table()) {
    rows.push_back({{"id", command.id},
                    {"label", command.label},
                    {"menu", command.group ? nlohmann::json(*command.group) : nlohmann::json(nullptr)},
                    {"enabled", command_enabled(command)},
                    {"shortcut", command.shortcut ? nlohmann::json(engine::format_shortcut_label(*command.shortcut))
                                                  : nlohmann::json(nullptr)}});
  }
  return rows;
}

std::expected<void, std::string> App::run_control_command(const std::string& id) {
  const engine::CommandSpec* command = engine::find_command(id);
  if (command == nullptr) {
    return std::unexpected("unknown command " + ui::control::debug_quoted(id) + " (see ui.commands)");
  }
  if (!command_enabled(*command)) return std::unexpected(id + " is disabled right now");
  (void)run_command(id);
  return {};
}

std::expected<void, std::string> App::run_tool_command(std::string_view id) {
  const engine::CommandSpec* command = engine::find_command(id);
  if (command == nullptr) return std::unexpected("unknown command " + ui::control::debug_quoted(std::string(id)));
  try {
    (void)run_action(*command);
  } catch (...) {
    return std::unexpected(std::string(id) + " failed: " + base::current_exception_text());
  }
  return {};
}

}  // namespace quirelet::gui
