// The Compare Files dialog, the comparison it starts (text differences and areas drawn
// differently, shown as coloured rectangles on the new document's pages), and what the results
// panel asks for: showing a change, marking the changes as comments, a report, and clearing.
#include <imgui.h>

#include <array>
#include <cstdio>
#include <utility>

#include "app/document_files.hpp"
#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "review/compare_area.hpp"
#include "review/difference_tint.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// At 72 dots per inch one PDF point is one pixel, so a page of 612 x 792 points is compared as an
// image of 612 x 792 pixels.
constexpr float kVisualDpi = 72;

// The dialog's grid: the old file chosen among the candidates (a pick changes the choice) and
// the active document as the new file.
void compare_files_ui(ui::kit::Ui& ui, const std::string& active_name, const std::vector<CompareCandidate>& candidates,
                      std::optional<std::uint64_t>& old_document) {
  // The choice is kept as a document id and its row is looked up on each draw, so opening or
  // closing tabs cannot shift it to another file. An empty choice equals no candidate's id.
  std::optional<std::size_t> chosen;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    names.push_back(candidates[i].name);
    if (candidates[i].document == old_document) chosen = i;
  }
  ui::kit::LabelGrid grid(ui, "compare-files");
  grid.label(tr("Old file:"));
  // The caller has already corrected the choice, so this hint shows only when there is no
  // candidate at all.
  const std::string shown = chosen ? names[*chosen] : std::string(tr("Open the older version first"));
  std::size_t picked = 0;
  if (ui::kit::choice_box(ui, tr("Old file:"), shown, names, chosen, picked, 320).changed) {
    // `names` was filled in candidate order, so the picked row indexes both lists.
    old_document = candidates[picked].document;
  }
  grid.label(tr("New file:"));
  ui::kit::label(ui, active_name);
}

}  // namespace

// Only opens the dialog; the comparison waits until the dialog is confirmed.
bool CompareArea::run_command(const engine::CommandSpec& command) {
  if (command.id != "doc.compare") return false;
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::CompareFiles));
  return true;
}

// Rebuilds the list of open documents on each draw, corrects the stored choice against it and then
// shows the grid. Confirming only sets flags in `outcome`; the choice itself stays in the state,
// where chosen_old_document() reads it.
void CompareArea::draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* active = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  // The dialog closes itself when there is no active tab or the engine no longer has its document,
  // since there is then no new file to compare.
  if (active == nullptr) {
    outcome.close = true;
    return;
  }
  std::vector<OpenTabDocument> open;
  for (const std::uint64_t document : app_.tab_documents()) {
    // A tab whose document the engine does not find is left out, as it has no name to offer.
    if (const engine::DocumentSession* session = app_.engine().find(document)) {
      open.push_back({document, session->display_name});
    }
  }
  const std::vector<CompareCandidate> candidates = compare_candidates(open, tab->document_id);
  // Must come before the grid and the action row, which both rely on the choice naming a current
  // candidate or being empty.
  correct_old_choice(state_.compare_old_document, candidates);
  compare_files_ui(app_.ui(), active->display_name, candidates, state_.compare_old_document);
  ui::kit::space_between(4);
  {
    const FontScope small(app_.ui(), ui::kInterFont, 11);
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    ui::kit::label(app_.ui(), tr("Text is compared word by word; the differences are shown on the new file."));
  }
  ui::kit::space_before_end_row(10);
  // The review screens' row: the primary button first, from the left.
  const ConfirmAnswer answer =
      dialog_action_row(app_.ui(), tr("Compare"), state_.compare_old_document.has_value(), width, palette);
  if (answer.confirmed) outcome.compare = true;
  // Confirming closes the dialog as cancelling does; only `compare` tells the two apart.
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

// Builds the whole result before storing it, so a failed text comparison leaves the previous
// results and the open side panel as they were. Success replaces the earlier comparison, and with
// it the selection and focus.
void CompareArea::compare_with(std::uint64_t old_id, std::uint64_t new_id) {
  auto text = engine::compare_session_texts(app_.engine(), old_id, new_id);
  if (!text) {
    // The engine's own words, not a catalogue's reading of them.
    app_.show_error(text.error().describe());
    return;
  }
  // Without the drawn comparison the text differences still stand; only the orange areas go.
  auto marks = engine::compare_page_images(app_.engine(), old_id, new_id, kVisualDpi);
  CompareResults results;
  results.report = std::move(*text);
  if (marks) results.marks = std::move(*marks);
  results.old_document = old_id;
  results.new_document = new_id;
  // Needs the report and the marks in place: marks that overlap a text difference are dropped
  // here. The rectangles are computed once and then reused on each paint.
  results.highlights = comparison_highlights(results.report, results.marks);
  // Read before `results` is moved away. Only text changes count, so the notice can say the text
  // is the same while area marks are shown.
  const std::size_t changes = results.report.changes.size();
  state_.compare_result = std::move(results);
  panels_.side_panel = SidePanel::Compare;
  app_.set_status(comparison_notice(changes));
}

void CompareArea::take_panel_action() {
  // The request is emptied before it is carried out, so it runs once and not again in the next
  // frame.
  if (auto action = std::exchange(state_.action, std::nullopt)) act_on(*action);
}

// Without stored results there is nothing to act on. Clear ends the life of `results`, so nothing
// may use that reference after the reset.
void CompareArea::act_on(const CompareAction& action) {
  if (!state_.compare_result) return;
  CompareResults& results = *state_.compare_result;
  switch (action.kind) {
    case CompareAction::Kind::Select: {
      // An index past the end is ignored and the earlier selection stays.
      if (action.change >= results.report.changes.size()) return;
      results.selected = action.change;
      results.focus = change_focus(results.report.changes[action.change]);
      DocumentTab* tab = app_.active_tab();
      const engine::DocumentSession* session = app_.engine().find(results.new_document);
      // The selection and focus are stored in any case, but the view moves only if the active tab
      // shows the new document; another document's tab must not jump to this page number.
      if (tab != nullptr && session != nullptr && tab->document_id == results.new_document) {
        tab->go_to_page(results.focus->page);
      }
      return;
    }
    case CompareAction::Kind::MarkAsComments: {
      // The engine is given the two document ids, not the stored results.
      const auto added = engine::mark_differences(app_.engine(), results.old_document, results.new_document);
      if (!added) {
        app_.set_status(added.error().describe());
      } else if (*added == 1) {
        // One comment has its own sentence for the sake of translation; zero takes the plural
        // form, "Added 0 comments".
        app_.set_status(std::string(tr("Added 1 comment")));
      } else {
        app_.set_status(ui::fill_placeholders(tr("Added {n} comments"), {{"n", std::to_string(*added)}}));
      }
      return;
    }
    case CompareAction::Kind::Report: {
      auto bytes = engine::create_compare_report(app_.engine(), results.old_document, results.new_document);
      // Turns the engine's error into its text, because the new document is handed over as bytes
      // or a message. A failed report thus takes the same path as a finished one.
      std::expected<base::SharedBytes, std::string> built =
          bytes ? std::expected<base::SharedBytes, std::string>(std::move(*bytes))
                : std::unexpected(bytes.error().describe());
      if (auto opened = app_.open_created_document("Compare Report.pdf", std::move(built)); !opened) {
        app_.set_status(opened.error());
      }
      return;
    }
    case CompareAction::Kind::Clear:
      // Only the results go; the chosen older version is kept, so the dialog can propose it again.
      state_.compare_result.reset();
      // Another side panel that has been opened meanwhile stays open.
      if (panels_.side_panel == SidePanel::Compare) panels_.side_panel.reset();
      return;
  }
}

// Draws in two layers, first the tints of all highlights and then the outline of the selected
// change, so the outline is not covered. Nothing is drawn on tabs that show another document, the
// old version included.
void CompareArea::paint_highlights(const PageToolFrame& frame) {
  if (!state_.compare_result || state_.compare_result->new_document != frame.tab.document_id) return;
  const CompareResults& results = *state_.compare_result;
  const auto outline = [&](std::uint64_t page, double x0, double y0, double x1, double y1, ImU32 fill, ImU32 stroke,
                           float thickness) {
    const DrawnPage* drawn = frame.drawn(page);
    // The results outlive the frame they were made in, so the page index is checked against the
    // pages the document has now.
    if (drawn == nullptr || page >= frame.session.inspection.pages.size()) return;
    const PageOverlayContext context = frame.overlay(*drawn);
    const ImVec2 a = pdf_point_to_view(context, x0, y0);
    const ImVec2 b = pdf_point_to_view(context, x1, y1);
    // PDF user space runs upwards and the screen downwards, so the converted corners can swap; the
    // draw list gets them sorted again.
    const ImVec2 low(std::min(a.x, b.x), std::min(a.y, b.y));
    const ImVec2 high(std::max(a.x, b.x), std::max(a.y, b.y));
    frame.list.AddRectFilled(low, high, fill);
    frame.list.AddRect(low, high, stroke, 0, 0, thickness);
  };
  for (const CompareHighlight& h : results.highlights) {
    const DrawnPage* drawn = frame.drawn(h.page);
    if (drawn == nullptr || h.page >= frame.session.inspection.pages.size()) continue;
    const ViewRect r = frame.rect_to_view(*drawn, h.rect);
    // A tint only, grown a little past the words, so that they stay readable under it.
    const ui::Rgba tint = unpremultiplied(difference_tint(h.colour));
    frame.list.AddRectFilled({r.x0 - 1.5F, r.y0 - 1.5F}, {r.x1 + 1.5F, r.y1 + 1.5F},
                             IM_COL32(tint.r, tint.g, tint.b, tint.a), 2);
  }
  if (results.focus && results.focus->rect) {
    const compare::WordBox& box = *results.focus->rect;
    // The fill has zero alpha, which leaves just a dark frame around the words.
    outline(results.focus->page, box.x0, box.y0, box.x1, box.y1, IM_COL32(0, 0, 0, 0), IM_COL32(20, 20, 20, 255), 2.5F);
  }
}

// Describes the choice and the last comparison as JSON, with null for whatever is not set. The
// outer `old_document` is the dialog's current choice and the inner one the version that was
// compared, so they can differ. Pages are written 1-based, while `selected` remains a 0-based
// index into `changes`, which is listed without the panel's row limit.
nlohmann::json CompareArea::report() const {
  using nlohmann::json;
  json results = nullptr;
  if (state_.compare_result) {
    const CompareResults& r = *state_.compare_result;
    json changes = json::array();
    for (const compare::TextChange& change : r.report.changes) {
      changes.push_back({{"kind", std::string(compare::change_kind_name(change.kind))},
                         {"page", change.new_side.page + 1},
                         {"old", change.old_side.text},
                         {"new", change.new_side.text}});
    }
    json highlights = json::array();
    for (const CompareHighlight& h : r.highlights) {
      // Six hex digits and the terminating zero need 7 bytes; the area colour 240, 140, 26 becomes
      // F08C1A. Alpha is left out.
      char colour[8];
      std::snprintf(colour, sizeof colour, "%02X%02X%02X", h.colour.r, h.colour.g, h.colour.b);
      highlights.push_back({{"page", h.page + 1}, {"rect", h.rect}, {"colour", colour}});
    }
    results = {{"old_document", r.old_document},
               {"new_document", r.new_document},
               {"changes", std::move(changes)},
               {"highlights", std::move(highlights)},
               {"selected", r.selected ? json(*r.selected) : json(nullptr)}};
  }
  return {{"old_document", state_.compare_old_document ? json(*state_.compare_old_document) : json(nullptr)},
          {"results", std::move(results)}};
}

}  // namespace quirelet::gui
