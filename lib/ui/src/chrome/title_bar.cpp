// The title bar: the logo, Home, the document tabs (and the combine screen's) in a strip that
// scrolls when they overflow, Open, and at the right edge the theme menu, the keyboard
// shortcuts and Support.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "chrome/chrome_area.hpp"
#include "chrome/chrome_widgets.hpp"
#include "chrome/tab_strip_layout.hpp"
#include "home/home_web_pages.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr float kGap = 4;
constexpr float kScrollButton = 24;
constexpr float kStripScrollBar = 4;
// The Support button opens what "help.discord" opens, and names that same address.
constexpr std::string_view kSupportCommand = "help.discord";
constexpr std::string_view kSupportLabel = "Support";

// The theme, shortcuts and Support buttons with their gaps; the Support label is never translated.
float title_actions_width(ui::kit::Ui& ui) {
  return 28 + kGap + 28 + kGap + ui::kit::icon_label_button_width(ui, kSupportLabel);
}

// The strip scrolls only sideways, so a plain turn of the wheel over it moves the tabs along, by
// the step a vertical area scrolls; the toolkit itself would only pass that turn on to the bar.
void scroll_sideways_with_wheel() {
  const ImGuiIO& io = ImGui::GetIO();
  if (io.MouseWheel == 0 || io.KeyShift || io.KeyCtrl || !ImGui::IsWindowHovered()) return;
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float step = std::floor(std::min(5 * ImGui::GetFontSize(), window->InnerRect.GetWidth() * 0.67F));
  ImGui::SetScrollX(std::clamp(window->Scroll.x - io.MouseWheel * step, 0.0F, window->ScrollMax.x));
}

}  // namespace

// What one frame's tabs are drawn from, and the closes they ask for.
struct TabStripRow {
  const std::vector<std::uint64_t>& documents;
  // The indices of `documents` whose sessions exist, in strip order.
  const std::vector<std::size_t>& shown;
  std::optional<std::size_t> active;
  bool combine_tab = false;
  std::string_view combine_title;
  WidthCap cap;
  bool focus_changed = false;
  std::optional<std::size_t> close_request;
  bool close_combine = false;
};

namespace {

// One of the two 24-point buttons either side of an overflowing strip; whether it was clicked.
bool strip_scroll_button(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view id, std::string_view icon,
                         bool enabled, std::string_view hover) {
  return glyph_button(ui, palette, {.id = id, .icon = icon, .hover = hover, .size = kScrollButton, .enabled = enabled})
      .clicked;
}

// Scrolls the strip so that a tab's face stands at its centre from the next frame on. The tab's
// close mark is the last item it submits, so the toolkit's "scroll here" would centre the mark.
void centre_in_strip(const ui::kit::Bounds& tab) {
  const float middle = (static_cast<float>(tab.x0) + static_cast<float>(tab.x1)) / 2;
  ImGui::SetScrollFromPosX(middle - ImGui::GetWindowPos().x, 0.5F);
}

}  // namespace

void ChromeArea::window_drag_area() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImRect area(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
  area.ClipWithFull(window->ClipRect);
  const ImGuiID id = window->GetID("titledrag");
  if (!ImGui::ItemAdd(area, id)) return;
  bool hovered = false;
  bool held = false;
  (void)ImGui::ButtonBehavior(area, id, &hovered, &held, ImGuiButtonFlags_AllowItemOverlap);
  ImGui::SetItemAllowOverlap();
  ui::shell::Context& context = app_.ui().context();
  if (held && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) context.request_window_drag();
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) context.request_maximised(!context.maximised());
}

void ChromeArea::title_bar() {
  // Laid under the row so that every button and tab drawn later takes the pointer where it lies.
  window_drag_area();
  tab_strip(palette());
}

void ChromeArea::tab_strip(const ui::Palette& palette) {
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(kGap, 4));
  const float row_top = ImGui::GetCursorPosY();
  const auto centre = [row_top](float height) { ImGui::SetCursorPosY(row_top + (38 - height) / 2); };

  centre(24);
  (void)ui::kit::app_logo(app_.ui(), 24);
  ImGui::SameLine();
  centre(28);
  const ui::kit::Response home =
      glyph_button(app_.ui(), palette,
                   {.id = "home",
                    .icon = "house",
                    .hover = ui::tr("Home"),
                    .selected = app_.active_tab() == nullptr && !app_.combine_screen_shown()});
  // Home leaves the combine screen as well as the document tabs.
  if (home.clicked) app_.show_home();

  // Room for what stands right of the tabs: Open, and the theme, shortcuts and Support buttons.
  const std::string_view open_label = ui::tr("Open");
  // The button with the gap and the 4 points before it, and a little to spare.
  const float open_button = ui::kit::icon_label_button_width(app_.ui(), open_label) + 12;
  const float right_group = title_actions_width(app_.ui()) + kGap;
  // What is left of the row right of Home.
  const float available =
      ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - static_cast<float>(home.rect.x1) - kGap;
  const std::vector<std::uint64_t> documents = app_.tab_documents();
  const DocumentTab* active_tab = app_.active_tab();
  std::optional<std::size_t> active;
  std::vector<float> widths;
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (active_tab != nullptr && !active && documents[i] == active_tab->document_id) active = i;
    const engine::DocumentSession* session = app_.engine().find(documents[i]);
    if (session == nullptr) continue;
    widths.push_back(tab_width(session->display_title()));
    shown.push_back(i);
  }
  // The combine screen's tab stands after the documents' while that screen is open.
  const bool combine_tab = app_.combine_tab_open();
  const std::string_view combine_title = ui::tr("Combine files");
  if (combine_tab) widths.push_back(tab_width(combine_title));
  const TabStripPlan plan =
      plan_tab_strip(widths, std::max(0.0F, available - right_group - open_button), kGap, kScrollButton + kGap);

  // The scroll buttons act on where the strip stood at the end of the last frame.
  const ChromeState::TabStripScroll previous = state_.tab_strip_scroll;
  const float offset = previous.offset;
  std::optional<float> asked;
  if (plan.overflows) {
    ImGui::SameLine();
    centre(24);
    if (strip_scroll_button(app_.ui(), palette, "tabs_left", "chevron-left", offset > 0.5F,
                            ui::tr("Scroll tabs left"))) {
      asked = std::max(0.0F, offset - (kTabMinimum + kGap));
    }
  }

  const ChromeState::TabStripFocus focus{active, documents.size(), app_.combine_screen_shown()};
  const bool focus_changed = !state_.tab_strip_focus || *state_.tab_strip_focus != focus;
  state_.tab_strip_focus = focus;

  float content = widths.empty() ? 0 : kGap * static_cast<float>(widths.size() - 1);
  for (const float w : widths) content += plan.width_cap ? std::min(w, *plan.width_cap) : w;
  TabStripRow row{documents, shown, active, combine_tab, combine_title, plan.width_cap, focus_changed, {}, false};
  if (!widths.empty()) {
    ImGui::SameLine();
    centre(30);
    tab_strip_scroll_area(plan.tab_space, content, previous, palette, row);
  } else {
    state_.tab_strip_scroll.offset = 0;
    state_.tab_strip_scroll.max_offset = 0;
  }
  const std::optional<std::size_t> close_request = row.close_request;
  const bool close_combine = row.close_combine;
  // The same rule as the close command: unsaved changes are asked about first.
  if (close_request) app_.request_close_tab(*close_request);
  // The combine tab closes at once: its list is only a gathering of files, nothing unsaved.
  if (close_combine) app_.close_combine_files();

  if (plan.overflows) {
    ImGui::SameLine();
    centre(24);
    if (strip_scroll_button(app_.ui(), palette, "tabs_right", "chevron-right", offset < previous.max_offset - 0.5F,
                            ui::tr("Scroll tabs right"))) {
      asked = std::min(offset + kTabMinimum + kGap, previous.max_offset);
    }
  }
  if (asked) {
    state_.pending_tab_scroll = asked;
    app_.ui().context().request_repaint();
  }

  ImGui::SameLine(0, kGap + 4);
  centre(30);
  const ui::kit::Response open =
      ui::kit::icon_label_button(app_.ui(), "plus", open_label, palette, ui::kit::WidgetOptions{.id = "open"});
  // Hover texts name their shortcut with the same symbols on every platform; only the menu rows
  // built from the command table spell it "Ctrl+".
  ui::kit::hover_text(app_.ui(), open, ui::tr("Open a PDF (\u2318O)"));
  if (open.clicked) run_choice("file.open");

  title_bar_actions(palette, row_top);
}

void ChromeArea::tab_strip_scroll_area(float tab_space, float content, const ChromeState::TabStripScroll& previous,
                                       const ui::Palette& palette, TabStripRow& row) {
  // The scroll bar shows only while the tabs are wider than the strip. This toolkit's bar takes
  // its height from the area rather than floating over it, so a thin one is added below the
  // tabs, within the bar's lower margin, instead of covering them.
  const bool scrolls = content > tab_space + 0.5F;
  const ui::kit::StyleVarGuard bar(ImGuiStyleVar_ScrollbarSize, kStripScrollBar);
  const ui::kit::ChildGuard strip("tab_strip",
                                  ImVec2(std::min(tab_space, content), 30 + (scrolls ? kStripScrollBar : 0)), false,
                                  ImGuiWindowFlags_HorizontalScrollbar);
  scroll_sideways_with_wheel();
  // A scroll set now shows from the next frame on, which must then be drawn without waiting for
  // another event.
  if (state_.pending_tab_scroll) {
    ImGui::SetScrollX(*std::exchange(state_.pending_tab_scroll, std::nullopt));
    app_.ui().context().request_repaint();
  }
  document_tabs(palette, row);
  state_.tab_strip_scroll.offset = ImGui::GetScrollX();
  state_.tab_strip_scroll.max_offset = std::max(0.0F, ImGui::GetScrollMaxX());
  // A scroll set by a button takes effect a frame after it was asked for, and the buttons read
  // where the strip stood in the frame before theirs: one more frame shows them enabled or not
  // for where the strip now stands, without waiting for the pointer to move.
  if (state_.tab_strip_scroll.offset != previous.offset || state_.tab_strip_scroll.max_offset != previous.max_offset) {
    app_.ui().context().request_repaint();
  }
}

void ChromeArea::document_tabs(const ui::Palette& palette, TabStripRow& row) {
  for (std::size_t k = 0; k < row.shown.size(); ++k) {
    const std::size_t i = row.shown[k];
    const engine::DocumentSession* session = app_.engine().find(row.documents[i]);
    if (k > 0) ImGui::SameLine();
    std::string title = session->display_title();
    // The file's own name goes in the hover text when the tab shows the document's title instead.
    std::optional<std::string> details;
    if (session->display_name != title) details = session->display_name;
    TabView view{std::move(title), std::move(details), session->modified, row.active == i, row.cap};
    const TabClicks clicks = document_tab(app_.ui(), palette, "tab" + std::to_string(session->id), view);
    if (row.focus_changed && view.active) {
      centre_in_strip(clicks.tab.rect);
      app_.ui().context().request_repaint();
    }
    if (clicks.tab.clicked && app_.activate_tab_of(row.documents[i])) row.active = i;
    if (clicks.close) row.close_request = i;
  }
  if (row.combine_tab) {
    if (!row.shown.empty()) ImGui::SameLine();
    const TabView view{std::string(row.combine_title), std::nullopt, false,
                       app_.combine_screen_shown(),    row.cap,      "files"};
    const TabClicks clicks = document_tab(app_.ui(), palette, "tab_combine", view);
    if (row.focus_changed && view.active) {
      centre_in_strip(clicks.tab.rect);
      app_.ui().context().request_repaint();
    }
    if (clicks.tab.clicked) app_.show_combine_screen();
    row.close_combine = clicks.close;
  }
}

void ChromeArea::title_bar_actions(const ui::Palette& palette, float row_top) {
  const ThemeMenuEntry& choice = theme_menu_entry(state_.theme_preference);
  const std::string theme_hover = std::string(ui::tr("Display theme")) + ": " + std::string(ui::tr(choice.label));
  const std::string_view icon = state_.theme_preference == ThemePreference::System  ? "settings"
                                : state_.theme_preference == ThemePreference::Light ? "sun"
                                                                                    : "moon";
  const float group = title_actions_width(app_.ui());
  const float right = ImGui::GetWindowContentRegionMax().x;
  // Laid out from the group's left end so that the theme button sits flush with the right edge,
  // the shortcuts button beside it and Support furthest in.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - group));
  ImGui::SetCursorPosY(row_top + 4);
  const ui::kit::Response support =
      ui::kit::icon_label_button(app_.ui(), "messages-square", kSupportLabel, palette, ui::kit::WidgetOptions{});
  ui::kit::hover_text(app_.ui(), support, help_link_address(kSupportCommand));
  if (support.clicked) run_choice(kSupportCommand);
  ImGui::SameLine();
  ImGui::SetCursorPosY(row_top + 5);
  if (glyph_button(app_.ui(), palette,
                   {.id = "shortcuts", .icon = "circle-help", .hover = ui::tr("Keyboard shortcuts")})
          .clicked) {
    run_choice("help.shortcuts");
  }
  ImGui::SameLine();
  ImGui::SetCursorPosY(row_top + 5);
  const ui::kit::Response theme = glyph_button(app_.ui(), palette, {.id = "theme", .icon = icon, .hover = theme_hover});
  if (theme.clicked) ui::kit::toggle_popup("theme_menu");
  // Menus keep the toolkit's own margins and spacing, not the bar's.
  const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
  const ui::kit::StyleVarGuard rows(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
  // The menu hangs under the button with its right edge on the button's: the button stands at the
  // window's right edge, so a menu starting at the button would run off the window, and one placed
  // by a guessed width stands apart from the button as soon as its entries are narrower or wider.
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(theme.rect.x1), static_cast<float>(theme.rect.y1) + 4),
                          ImGuiCond_Always, ImVec2(1, 0));
  const ui::kit::PopupScope menu(app_.ui(), "theme_menu");
  if (menu.open()) theme_menu_entries();
}

}  // namespace quirelet::gui
