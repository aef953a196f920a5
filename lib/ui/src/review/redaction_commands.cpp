// The redaction commands that open their dialogs or clear the marks, the marks the confirmed
// dialogs make, and the area's part of the state report.
#include "dialogs/dialog_cleanup_logic.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_box_quad.hpp"
#include "review/redaction_area.hpp"
#include "review/redaction_search.hpp"

namespace quirelet::gui {

// Null also when the engine has no session for the tab's document, so callers test the session and
// not only the tab.
const engine::DocumentSession* RedactionArea::active_session() const {
  const DocumentTab* tab = app_.active_tab();
  return tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
}

// True means the id was recognised, not that something changed: "redact.apply" without marks only
// sets a status and still gives true.
bool RedactionArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = active_session();
  const std::uint64_t pages = session != nullptr ? session->inspection.pages.size() : 0;
  if (id == "redact.pages") {
    // The page form is filled afresh from the current page and the page count at each opening.
    // Without a tab it keeps its former values and the dialog opens all the same.
    if (tab != nullptr) forms_.pages = redact_pages_opening(tab->current_page, pages);
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::RedactPages));
  } else if (id == "redact.search") {
    // Text, mode and pattern stay from the last use; only the count of the last "Mark all" goes.
    forms_.search.redact_match_count.reset();
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::RedactSearch));
  } else if (id == "redact.properties") {
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::RedactProps));
  } else if (id == "redact.apply") {
    // Tested before opening, so the question is not put for zero marks.
    if (session == nullptr || session->redaction_mark_count() == 0) {
      app_.set_status("There are no redaction marks to apply");
    } else {
      app_.open_dialog(ModalDialog::of(ModalDialog::Kind::RedactApply));
    }
  } else if (id == "redact.clear") {
    (void)app_.apply_edit(engine::EditOperation::RemoveRedactionMarks{});
  } else {
    return false;
  }
  return true;
}

// Acts on two kinds only. A confirmed RedactSearch gets false here; its marks come from
// mark_search, which returns a count that show_search_match_count can put into the dialog.
bool RedactionArea::apply_confirmed(ModalDialog::Kind kind) {
  using Kind = ModalDialog::Kind;
  switch (kind) {
    case Kind::RedactPages: mark_pages_for_redaction(); return true;
    case Kind::RedactApply: {
      // Counted before the marks are applied and gone.
      const engine::DocumentSession* session = active_session();
      const std::uint64_t marks = session != nullptr ? session->redaction_mark_count() : 0;
      // The notice depends on the edit being accepted; after a refusal the status is not replaced
      // by a count of redactions that did not happen.
      if (app_.apply_edit({engine::EditOperation::ApplyRedactions{}})) app_.set_status(redaction_notice(marks));
      return true;
    }
    default: return false;
  }
}

// Takes the look from the form at the moment of the call, so a later change in the properties
// dialog affects only marks made after it.
engine::EditOperation RedactionArea::mark(std::uint64_t page, std::vector<annot::Quad> quads) const {
  return redaction_mark_operation(forms_.redaction_tool, page, std::move(quads),
                                  app_.comment_tool_settings().author_name);
}

void RedactionArea::mark_pages_for_redaction() {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = active_session();
  // This covers `tab` as well: active_session gives null without a tab, so `tab->current_page`
  // below needs no test of its own.
  if (session == nullptr) return;
  const auto& pages = session->inspection.pages;
  std::vector<engine::EditOperation> marks;
  // The page numbers index `pages` directly, so they must be zero-based and below the size passed
  // in.
  for (const std::uint64_t page : pages_to_redact(forms_.pages, tab->current_page, pages.size())) {
    const render::PageGeometry geometry = render::page_geometry(pages[page]);
    // A single quad made from the page's geometry marks the whole page.
    marks.push_back(mark(page, {render::page_box_quad(geometry)}));
  }
  // A single page is the added mark's own history step; more are one step together.
  if (marks.size() == 1) {
    (void)app_.apply_edit(marks.front());
  } else if (auto step = marks_step(std::move(marks), "Mark pages for redaction")) {
    (void)app_.apply_edit(*step);
  }
}

// Runs the search with the form as it stands, makes one mark per target and applies them together.
// For example, three matches give three marks, one undo step and a return value of 3.
std::uint64_t RedactionArea::mark_search() {
  const engine::DocumentSession* session = active_session();
  if (session == nullptr) return 0;
  std::vector<engine::EditOperation> marks;
  // The target is taken by non-const reference because its quads are moved into the mark.
  for (RedactionTarget& target : find_redaction_targets(*session, forms_.search)) {
    marks.push_back(mark(target.page, std::move(target.quads)));
  }
  // Counted before `marks` is moved into marks_step, after which its size can no longer be relied
  // on.
  const std::uint64_t found = marks.size();
  // A refused edit is reported by apply_edit; the count of what was found stands.
  if (auto step = marks_step(std::move(marks), "Mark for redaction")) (void)app_.apply_edit(*step);
  return found;
}

// Gives the three forms as they stand, whether or not a dialog is open. Null marks an absent
// value: `fill` when no colour is chosen, `match_count` when no count is held, as after
// "redact.search" has cleared it.
nlohmann::json RedactionArea::report() const {
  const RedactionToolSettings& tool = forms_.redaction_tool;
  // Colours become arrays of three numbers in the order red, green, blue.
  const auto rgb = [](const annot::RgbColor& c) { return nlohmann::json::array({c.r, c.g, c.b}); };
  const RedactSearchForm& search = forms_.search;
  return {{"pages",
           {{"from", forms_.pages.redact_from},
            {"to", forms_.pages.redact_to},
            {"current_page", forms_.pages.redact_current_page}}},
          {"search",
           {{"query", search.redact_query},
            {"use_patterns", search.redact_use_patterns},
            {"pattern", std::string(redact::pattern_id(search.redact_pattern))},
            {"match_count",
             search.redact_match_count ? nlohmann::json(*search.redact_match_count) : nlohmann::json(nullptr)}}},
          {"tool",
           {{"fill", tool.fill ? rgb(*tool.fill) : nlohmann::json(nullptr)},
            {"use_overlay_text", tool.use_overlay_text},
            {"overlay_text", tool.overlay_text},
            {"font", tool.overlay_font},
            {"font_size", tool.overlay_font_size},
            {"font_colour", rgb(tool.overlay_colour)},
            {"repeat", tool.repeat_overlay_text},
            {"alignment", tool.overlay_alignment}}}};
}

}  // namespace quirelet::gui
