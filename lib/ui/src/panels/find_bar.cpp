// The find bar over the page view and the Search panel: both edit the document's one find state
// and show how far the search has got.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "panels/panel_rows.hpp"
#include "panels/panels_draw.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/shell/shell.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::size_t kMostResults = 2000;
constexpr float kSideStrut = 4;
constexpr float kSnippetSize = 12.5F;

// The step keys work while the query field has the keyboard too, as the find bar's own keys say:
// stopped there, Ctrl+G right after Ctrl+F and a typed query would do nothing. Each press steps
// once, the way the Shift held at that press says: a quick chord may let Shift go within the
// frame that sees its key.
void step_keys(PanelFrame& frame) {
  for (const ui::shell::KeyPress& press : frame.ui.context().key_presses()) {
    const ui::shell::Modifiers& held = press.modifiers;
    if (press.key != GLFW_KEY_G || !(held.ctrl || held.command)) continue;
    frame.area.find_steps.push_back(held.shift ? FindStep::Previous : FindStep::Next);
  }
}

// Whether Enter went down in this frame with Shift held at that press.
bool shift_enter(ui::kit::Ui& ui) {
  return std::ranges::any_of(ui.context().key_presses(), [](const ui::shell::KeyPress& press) {
    return (press.key == GLFW_KEY_ENTER || press.key == GLFW_KEY_KP_ENTER) && press.modifiers.shift;
  });
}

// The byte ranges of `text`'s lines wrapped at `width` in the current font, as the toolkit wraps
// them: a line ends before a word that does not fit, and the blanks after a break are dropped.
std::vector<std::pair<std::size_t, std::size_t>> wrapped_lines(std::string_view text, float width) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const char* at = begin;
  while (at < end) {
    const char* stop = font->CalcWordWrapPositionA(size / font->FontSize, at, end, width);
    if (stop == at) stop = at + 1;
    lines.emplace_back(at - begin, stop - begin);
    at = stop;
    while (at < end && (*at == ' ' || *at == '\n')) ++at;
  }
  if (lines.empty()) lines.emplace_back(0, 0);
  return lines;
}

// One result: the context and the match at 12.5 points, wrapped to the panel's width, the match
// on a highlight.
ui::kit::Response draw_snippet(PanelFrame& frame, const SearchSnippet& snippet, bool selected) {
  const ui::kit::FontScope face(frame.ui, ui::shell::kProportionalFamily, kSnippetSize);
  const float width = ImGui::GetContentRegionAvail().x;
  const std::string label = snippet.before + snippet.match + snippet.after;
  const std::size_t match_from = snippet.before.size();
  const std::size_t match_to = match_from + snippet.match.size();
  const auto lines = wrapped_lines(label, std::max(width - 8, 1.0F));
  const float line = ImGui::GetTextLineHeight();
  const float height = line * static_cast<float>(lines.size()) + 8;
  const auto row = ui::kit::row_button(frame.ui, label, ImVec2(width, height), selected, {.id = "result"});
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
  const ImVec2 max(static_cast<float>(row.rect.x1), static_cast<float>(row.rect.y1));
  if (selected || row.hovered) {
    list->AddRectFilled(min, max, colour(selected ? frame.palette.selection : frame.palette.hover), 4);
  }
  const ImU32 text = colour(frame.palette.text);
  const auto advance = [&](std::size_t from, std::size_t to) {
    return ImGui::CalcTextSize(label.data() + from, label.data() + to).x;
  };
  float y = min.y + 4;
  for (const auto& [from, to] : lines) {
    // The part of the match on this line lies on the highlight, under the text.
    const std::size_t lit_from = std::max(from, match_from);
    const std::size_t lit_to = std::min(to, match_to);
    if (lit_from < lit_to) {
      const float x0 = min.x + 4 + advance(from, lit_from);
      const float x1 = x0 + advance(lit_from, lit_to);
      list->AddRectFilled(ImVec2(x0 - 1, y - 2), ImVec2(x1 + 1, y + line + 2), IM_COL32(255, 216, 0, 90));
    }
    list->AddText(ImVec2(min.x + 4, y), text, label.data() + from, label.data() + to);
    y += line;
  }
  return row;
}

}  // namespace

void find_options_checkboxes(ui::kit::Ui& ui, std::string& searched_query, bool& case_sensitive, bool& whole_words) {
  const bool whole = whole_words;
  const bool match_case = case_sensitive;
  ui::kit::check_box(ui, ui::tr("Whole words only"), whole_words);
  ui::kit::check_box(ui, ui::tr("Case-sensitive"), case_sensitive);
  if (whole != whole_words || match_case != case_sensitive) searched_query.clear();
}

void find_bar(PanelFrame& frame) {
  FindState& find = *frame.doc.find;
  step_keys(frame);
  // Over the top right corner of the page view, once it has been laid out.
  const ViewRect& canvas = frame.tab.view.viewport_rect;
  const bool laid_out = std::isfinite(canvas.x1) && std::isfinite(canvas.y0);
  const ImGuiViewport* window = ImGui::GetMainViewport();
  const float right = laid_out ? canvas.x1 : window->WorkPos.x + window->WorkSize.x;
  const float top = laid_out ? canvas.y0 : window->WorkPos.y;
  const ImVec2 at(right - 18 - frame.area.find_bar_width, top + 12);
  const ui::kit::StyleColorGuard clear(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  std::optional<ui::kit::StyleVarGuard> padding(std::in_place, ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  std::optional<ui::kit::StyleVarGuard> border(std::in_place, ImGuiStyleVar_WindowBorderSize, 0.0F);
  // Above the panels and the pages, under the menus, popups and dialogs.
  const ui::kit::AreaScope area(frame.ui, "find_bar", at, ui::kit::Layer::Middle);
  // The bare area only: the options menu and the hover texts opened inside the bar keep the
  // theme's margins, or their labels would run into their borders.
  border.reset();
  padding.reset();
  // Framed 6 points above and below and, with the 4-point struts at both ends of the row, 10 at
  // the sides.
  const ui::kit::FrameScope bar(frame.ui, {.fill = colour(frame.palette.window),
                                           .stroke = colour(frame.palette.border),
                                           .stroke_width = 1,
                                           .radius = 10,
                                           .inner_margin = 6,
                                           .shadow = {4, 16, IM_COL32(0, 0, 0, frame.palette.dark ? 90 : 30)}});
  FindBar{.ui = frame.ui,
          .find = find,
          .palette = frame.palette,
          .searched_pages = frame.doc.texts.searched(),
          .page_count = frame.session.inspection.pages.size(),
          .steps = frame.area.find_steps,
          .close = frame.area.find_close,
          .selection_escape_frame = frame.tab.view.selection_escape_frame}
      .draw();
  frame.area.find_bar_width = ImGui::GetWindowWidth();
}

void FindBar::draw() const {
  ImGui::Dummy(ImVec2(kSideStrut, 0));
  ImGui::SameLine(0, 0);
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) &&
                      selection_escape_frame != ImGui::GetFrameCount();
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
  {
    // The search sign before the field, on the field's middle.
    const float y = ImGui::GetCursorPosY();
    ImGui::SetCursorPosY(y + (ImGui::GetFrameHeight() - 16) / 2);
    (void)ui::kit::icon(ui, ui::kit::icon_image("search", 16, palette.text_secondary));
    ImGui::SameLine();
    ImGui::SetCursorPosY(y);
  }
  const auto field = ui::kit::text_field(ui, ui::tr("Find text"), find.query,
                                         {.hint = std::string(ui::tr("Find text")),
                                          .request_focus = std::exchange(find.focus_request, false),
                                          .width = 220});
  if (field.drag_stopped && enter) {
    steps.push_back(shift_enter(ui) ? FindStep::Previous : FindStep::Next);
    find.focus_request = true;
  }
  // Escape closes the bar from its field, and from anywhere while nothing else would take it.
  const bool free_escape =
      !ImGui::IsAnyItemActive() && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) && !ImGui::GetIO().WantTextInput;
  if (escape && (field.has_focus || field.drag_stopped || free_escape)) close = true;
  ImGui::SameLine();
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, colour(palette.text_secondary));
    const std::string status = find_status_text(find, searched_pages, page_count);
    // On the field's text line, as the toolkit lines up text after a field.
    const ui::kit::FontScope face(ui, ui::shell::kProportionalFamily, 12);
    ui::kit::label(ui, status.empty() ? std::string(" ") : status);
  }
  ImGui::SameLine();
  const auto previous = ui::kit::icon_button(ui, ui::tr("Previous (⇧⌘G)"), "chevron-up", 26, false, palette);
  if (previous.clicked) steps.push_back(FindStep::Previous);
  ImGui::SameLine();
  const auto next = ui::kit::icon_button(ui, ui::tr("Next (⌘G)"), "chevron-down", 26, false, palette);
  if (next.clicked) steps.push_back(FindStep::Next);
  ImGui::SameLine();
  const auto options = ui::kit::icon_button(ui, ui::tr("Find options"), "settings-2", 26, false, palette);
  // The menu hangs below its button, clear of the bar's other buttons.
  const ImVec2 below{ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y};
  if (options.clicked) ImGui::OpenPopup("find_options");
  if (const ui::kit::PopupScope menu(ui, "find_options", 0, below); menu.open())
    find_options_checkboxes(ui, find.searched_query, find.case_sensitive, find.whole_words);
  ImGui::SameLine();
  const auto close_button = ui::kit::icon_button(ui, ui::tr("Close (Esc)"), "x", 26, false, palette);
  if (close_button.clicked) close = true;
  ImGui::SameLine(0, 0);
  ImGui::Dummy(ImVec2(kSideStrut, 0));
}

void draw_search_results(PanelFrame& frame) {
  if (!frame.doc.find) return;
  FindState& find = *frame.doc.find;
  find.in_side_panel = true;
  step_keys(frame);
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, colour(frame.palette.text_secondary));
    ui::kit::label(frame.ui, ui::tr("What word or phrase would you like to search for?"));
  }
  (void)ui::kit::text_field(frame.ui, ui::tr("Search"), find.query,
                            {.hint = std::string(ui::tr("Search")),
                             .request_focus = std::exchange(find.focus_request, false),
                             .width = ImGui::GetContentRegionAvail().x});
  find_options_checkboxes(frame.ui, find.searched_query, find.case_sensitive, find.whole_words);
  // The panel lists every result as it is typed.
  refresh_find(frame);
  ImGui::Dummy(ImVec2(0, 6));
  const std::uint64_t pages = frame.session.inspection.pages.size();
  ui::kit::label(frame.ui, search_summary(find.query, find.matches.size(), frame.doc.texts.searched(), pages));
  if (trimmed_query(find.query).empty()) return;
  ImGui::Dummy(ImVec2(0, 4));
  std::optional<std::uint64_t> clicked;
  std::optional<std::uint64_t> heading_page;
  for (std::size_t i = 0; i < find.matches.size() && i < kMostResults; ++i) {
    const FindMatch& match = find.matches[i];
    if (heading_page != match.page) {
      heading_page = match.page;
      ImGui::Dummy(ImVec2(0, 4));
      const ui::kit::StyleColorGuard muted(ImGuiCol_Text, colour(frame.palette.text_weak));
      ui::kit::label(frame.ui,
                     ui::fill_placeholders(ui::tr("Page {label}"), {{"label", std::to_string(match.page + 1)}}));
    }
    const auto text = frame.doc.texts.texts.find(match.page);
    if (text == frame.doc.texts.texts.end() || !text->second) continue;
    const SearchSnippet snippet = search_snippet(*text->second, match.first, match.end);
    const ui::kit::IdGuard id(static_cast<int>(i));
    const auto row = draw_snippet(frame, snippet, find.current == i);
    ui::kit::hover_text(frame.ui, row, ui::tr("Go to this result"));
    if (row.clicked) clicked = i;
  }
  if (clicked && *clicked < find.matches.size()) {
    find.current = *clicked;
    scroll_to_current_match(frame);
  }
}

}  // namespace quirelet::gui
