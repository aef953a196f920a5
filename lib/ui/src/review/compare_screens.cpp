// The Compare Files dialog, the comparison it starts (text differences and areas drawn
// differently, shown as coloured rectangles on the new document's pages), and what the results
// panel asks for: showing a change, marking the changes as comments, a report, and clearing.
#include <imgui.h>

#include <array>
#include <cstdio>
#include <utility>

#include "app/app.hpp"
#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "review/difference_tint.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

constexpr float kVisualDpi = 72;

void grid_label(ui::kit::Ui& ui, std::string_view text) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr(text));
  ImGui::TableNextColumn();
}

}  // namespace

void App::draw_compare_files_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  const DocumentTab* tab = active_tab();
  const engine::DocumentSession* active = tab != nullptr ? engine_.find(tab->document_id) : nullptr;
  if (active == nullptr) {
    outcome.close = true;
    return;
  }
  std::vector<OpenTabDocument> open;
  for (const DocumentTab& each : tabs_) {
    if (const engine::DocumentSession* session = engine_.find(each.document_id)) {
      open.push_back({each.document_id, session->display_name});
    }
  }
  const std::vector<CompareCandidate> candidates = compare_candidates(open, tab->document_id);
  correct_old_choice(compare_.old_document, candidates);
  std::optional<std::size_t> chosen;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    names.push_back(candidates[i].name);
    if (candidates[i].document == compare_.old_document) chosen = i;
  }
  {
    const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_CellPadding, ImVec2(6, 5));
    if (ImGui::BeginTable("compare-files", 2)) {
      grid_label(ui_, "Old file:");
      const std::string shown = chosen ? names[*chosen] : std::string(tr("Open the older version first"));
      std::size_t picked = 0;
      if (ui::kit::choice_box(ui_, tr("Old file:"), shown, names, chosen, picked, 320).changed) {
        compare_.old_document = candidates[picked].document;
      }
      grid_label(ui_, "New file:");
      ui::kit::label(ui_, active->display_name);
      ImGui::EndTable();
    }
  }
  ImGui::Dummy(ImVec2(0, 4));
  {
    const FontScope small(ui_, ui::kInterFont, 11);
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    ui::kit::label(ui_, tr("Text is compared word by word; the differences are shown on the new file."));
  }
  ImGui::Dummy(ImVec2(0, 10));
  const ConfirmAnswer answer = confirm_row(ui_, tr("Compare"), compare_.old_document.has_value(), width, palette);
  if (answer.confirmed) outcome.compare = true;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

void App::run_comparison() {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr || !compare_.old_document) return;
  const std::uint64_t old_id = *compare_.old_document;
  const std::uint64_t new_id = tab->document_id;
  auto text = engine::compare_session_texts(engine_, old_id, new_id);
  if (!text) {
    set_status(text.error().describe());
    return;
  }
  // Without the drawn comparison the text differences still stand; only the orange areas go.
  auto marks = engine::compare_page_images(engine_, old_id, new_id, kVisualDpi);
  CompareResults results;
  results.report = std::move(*text);
  if (marks) results.marks = std::move(*marks);
  results.old_document = old_id;
  results.new_document = new_id;
  results.highlights = comparison_highlights(results.report, results.marks);
  const std::size_t changes = results.report.changes.size();
  compare_.results = std::move(results);
  panels_.side_panel = SidePanel::Compare;
  set_status(comparison_notice(changes));
}

void App::run_compare_action(const CompareAction& action) {
  if (!compare_.results) return;
  CompareResults& results = *compare_.results;
  switch (action.kind) {
    case CompareAction::Kind::Select: {
      if (action.change >= results.report.changes.size()) return;
      results.selected = action.change;
      results.focus = change_focus(results.report.changes[action.change]);
      const auto index = tab_of(results.new_document);
      const engine::DocumentSession* session = engine_.find(results.new_document);
      if (index && session != nullptr && active_tab_ == index) {
        tabs_[*index].go_to_page(results.focus->page, session->inspection.pages.size());
      }
      return;
    }
    case CompareAction::Kind::MarkAsComments: {
      const auto added = engine::mark_differences(engine_, results.old_document, results.new_document);
      if (!added) {
        set_status(added.error().describe());
      } else if (*added == 1) {
        set_status(std::string(tr("Added 1 comment")));
      } else {
        set_status(ui::fill_placeholders(tr("Added {n} comments"), {{"n", std::to_string(*added)}}));
      }
      return;
    }
    case CompareAction::Kind::Report: {
      auto bytes = engine::create_compare_report(engine_, results.old_document, results.new_document);
      std::expected<base::SharedBytes, std::string> built =
          bytes ? std::expected<base::SharedBytes, std::string>(std::move(*bytes))
                : std::unexpected(bytes.error().describe());
      if (auto opened = open_created_document("Compare Report.pdf", std::move(built)); !opened) {
        set_status(opened.error());
      }
      return;
    }
    case CompareAction::Kind::Clear:
      compare_.results.reset();
      if (panels_.side_panel == SidePanel::Compare) panels_.side_panel.reset();
      return;
  }
}

void App::paint_compare_highlights(const PageToolFrame& frame) {
  if (!compare_.results || compare_.results->new_document != frame.tab.document_id) return;
  const CompareResults& results = *compare_.results;
  const auto outline = [&](std::uint64_t page, double x0, double y0, double x1, double y1, ImU32 fill, ImU32 stroke,
                           float thickness) {
    const DrawnPage* drawn = frame.drawn(page);
    if (drawn == nullptr || page >= frame.session.inspection.pages.size()) return;
    const render::PageInfo& info = frame.info(page);
    const ImVec2 a = page_point_to_view(drawn->second, info, x0, y0);
    const ImVec2 b = page_point_to_view(drawn->second, info, x1, y1);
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
    outline(results.focus->page, box.x0, box.y0, box.x1, box.y1, IM_COL32(0, 0, 0, 0), IM_COL32(20, 20, 20, 255), 2.5F);
  }
}

nlohmann::json App::review_report() const {
  using nlohmann::json;
  const OcrOptions& options = ocr_.options;
  constexpr std::array<const char*, 3> kChoices = {"all", "current", "range"};
  json ocr{{"language", options.language},
           {"first_page", options.first_page},
           {"last_page", options.last_page},
           {"resolution", options.resolution},
           {"pages", kChoices[static_cast<std::size_t>(options.page_choice)]},
           {"models_found", ocr_.models_found},
           {"page_run", ocr_.page_run.has_value()},
           {"file_run", ocr_.file_run != nullptr}};
  json results = nullptr;
  if (compare_.results) {
    const CompareResults& r = *compare_.results;
    json changes = json::array();
    for (const compare::TextChange& change : r.report.changes) {
      changes.push_back({{"kind", std::string(compare::change_kind_name(change.kind))},
                         {"page", change.new_side.page + 1},
                         {"old", change.old_side.text},
                         {"new", change.new_side.text}});
    }
    json highlights = json::array();
    for (const CompareHighlight& h : r.highlights) {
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
  json compare{{"old_document", compare_.old_document ? json(*compare_.old_document) : json(nullptr)},
               {"results", std::move(results)}};
  return {{"ocr", std::move(ocr)}, {"compare", std::move(compare)}};
}

}  // namespace quirelet::gui
