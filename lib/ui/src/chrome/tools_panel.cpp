// The tools panel at the left: the list of all tools of the catalogue, or one tool's page with
// its commands. A chosen command runs after the panel is drawn.
#include <imgui.h>

#include <span>

#include "chrome/chrome_area.hpp"
#include "chrome/chrome_widgets.hpp"
#include "chrome/tab_strip_layout.hpp"
#include "commands/catalogue_screens.hpp"
#include "comments/comments_text.hpp"
#include "dialogs/dialog_cleanup_logic.hpp"
#include "home/tool_accent.hpp"
#include "quirelet/engine/tool_info.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/fitted_scroll.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"
#include "review/redaction_panel.hpp"

namespace quirelet::gui {
namespace {

using engine::ToolStatus;
using ui::kit::color;

constexpr std::size_t kCollapsedTools = 14;
constexpr float kRowHeight = 34;
constexpr float kHeadingSize = 15.5F;
constexpr float kPillSize = 9.5F;
constexpr float kHintSize = 10.5F;
constexpr float kToolTitleSize = 13.5F;
constexpr float kCommandLabelSize = 13;
constexpr float kSwitchSize = 13;
// Room the redaction tool keeps under its command list for the row of its marks.
constexpr float kMarkRowRoom = 52;
constexpr float kLeastCommandHeight = 80;

struct Pill {
  std::string text;
  ui::Rgba ink;
  ui::Rgba fill;
};

// How much of a row's right end a pill takes, with the gap before the title.
float pill_room(ui::kit::Ui& ui, const std::string& text) {
  const FontScope face(ui, ui::kSemiboldFamily, kPillSize);
  return ImGui::CalcTextSize(text.c_str()).x + 10 + 5 + 8;
}

// A small rounded label centred 10 points plus half its width in from the row's right edge.
void paint_pill(ui::kit::Ui& ui, const ui::kit::Response& row, const Pill& pill) {
  const FontScope face(ui, ui::kSemiboldFamily, kPillSize);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float w = ImGui::CalcTextSize(pill.text.c_str()).x;
  const float right = static_cast<float>(row.rect.x1);
  const float middle = static_cast<float>(row.rect.y0 + row.rect.y1) / 2;
  const float centre = right - 10 - w / 2;
  list->AddRectFilled(ImVec2(centre - w / 2 - 5, middle - 8), ImVec2(centre + w / 2 + 5, middle + 8), color(pill.fill),
                      4);
  list->AddText(ImVec2(centre - w / 2, middle - ImGui::GetFontSize() / 2), color(pill.ink), pill.text.c_str());
}

// Where a row puts its icon (a square of `icon_box` points at (6, `icon_top`) from the row's top
// left, the icon `icon_size` points) and how far in its title starts.
struct RowLook {
  float icon_top;
  float icon_box;
  float icon_size;
  float title_left;
  float title_size;
};
constexpr RowLook kToolRow{7, 20, 19, 36, kToolTitleSize};
constexpr RowLook kCommandRow{8, 18, 17, 34, kCommandLabelSize};

// A clickable row with its tinted icon and a title; a title too long for the row less
// `right_room` points at its end (kept for a pill or a hint) is cut with "…".
ui::kit::Response tool_row(ui::kit::Ui& ui, const ui::Palette& palette, const RowLook& look, const std::string& id,
                           const std::string& title, std::string_view icon, ui::Rgba mark, ui::Rgba ink,
                           float right_room) {
  const ui::kit::Response row =
      ui::kit::custom_widget(ui, {.id = id, .size = {ImGui::GetContentRegionAvail().x, kRowHeight}, .label = title});
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
  const ImVec2 max(static_cast<float>(row.rect.x1), static_cast<float>(row.rect.y1));
  if (row.hovered) list->AddRectFilled(min, max, color(palette.hover), 6);
  ui::kit::paint_icon(ui, ImVec2(min.x + 6, min.y + look.icon_top),
                      ImVec2(min.x + 6 + look.icon_box, min.y + look.icon_top + look.icon_box), icon, look.icon_size,
                      mark);
  const FontScope face(ui, ui::shell::kProportionalFamily, look.title_size);
  // A label longer than its room is cut with "…" rather than drawn whole: whole, it would run
  // under the status pill and beyond the row, and neither could be read.
  const float room = max.x - right_room - (min.x + look.title_left);
  const std::string shown = elide_tab_title(
      title, [room](std::string_view t) { return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x <= room; });
  list->AddText(ImVec2(min.x + look.title_left, (min.y + max.y - ImGui::GetFontSize()) / 2), color(ink), shown.c_str());
  return row;
}

std::string planned_text(const ToolStatus& status) {
  return std::string(ui::tr("Planned for milestone")) + " " + std::string(status.milestone.value_or(""));
}

// The planned tool's note: a card as wide as the panel whose text wraps at the card's inner edge.
// The card's margin and corners are the tools panel's own (10 and 8), which the panel defines;
// the chrome's shared description of the footnote box (8 and 10) yields to it.
void tools_panel_footnote(ui::kit::Ui& ui, std::string_view milestone, const ui::Palette& palette) {
  constexpr float kMargin = 10;
  const float inner = std::max(0.0f, ImGui::GetContentRegionAvail().x - 2 * kMargin);
  const ui::kit::FrameScope card(
      ui, {.fill = color(palette.selection), .radius = 8, .inner_margin = kMargin, .shadow = {}});
  const ImVec2 start = ImGui::GetCursorPos();
  // Spans the card's inner width whatever the text's length.
  ImGui::Dummy(ImVec2(inner, 0));
  ImGui::SetCursorPos(start);
  const FontScope face(ui, ui::shell::kProportionalFamily, 12);
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, color(palette.text));
  ImGui::PushTextWrapPos(start.x + inner);
  ui::kit::label(ui, std::string(ui::tr("Coming in milestone")) + " " + std::string(milestone) + ". " +
                         std::string(ui::tr("Items marked Ready work today.")));
  ImGui::PopTextWrapPos();
}

// The panel's close button, "x" at 26 points; true when clicked.
bool close_panel_button(ui::kit::Ui& ui, const ui::Palette& palette) {
  return glyph_button(ui, palette, {.id = "tools_close", .icon = "x", .hover = ui::tr("Close panel"), .size = 26})
      .clicked;
}

struct HeaderClicks {
  bool back = false;
  bool close = false;
};

// The header row's body: back (when asked for), the translated title, close at the right edge.
HeaderClicks panel_header_contents(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view title,
                                   bool show_back) {
  HeaderClicks clicks;
  const float header_top = ImGui::GetCursorPosY();
  if (show_back) {
    clicks.back =
        glyph_button(ui, palette,
                     {.id = "tools_back", .icon = "chevron-left", .hover = ui::tr("Back to all tools"), .size = 26})
            .clicked;
    ImGui::SameLine();
  }
  {
    // The heading face arrives a frame after it is first asked for.
    ImFont* heading = ui::theme::semibold_font(ui.context(), kHeadingSize);
    if (heading != nullptr) ImGui::PushFont(heading);
    ImGui::SetCursorPosY(header_top + (26 - ImGui::GetFontSize()) / 2);
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, color(palette.text));
    ui::kit::label(ui, ui::tr(title));
    if (heading != nullptr) ImGui::PopFont();
  }
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 26);
  ImGui::SetCursorPosY(header_top);
  clicks.close = close_panel_button(ui, palette);
  return clicks;
}

// The header row and 6 points below it.
HeaderClicks tools_panel_header(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view title, bool show_back) {
  const HeaderClicks clicks = panel_header_contents(ui, palette, title, show_back);
  ui::kit::space_between(6);
  return clicks;
}

}  // namespace

void ChromeArea::tools_panel(ui::kit::Panels& panels) {
  if (!state_.tools_panel_open || state_.workspace_mode == WorkspaceMode::Read) return;
  const engine::ToolInfo* tool = nullptr;
  if (state_.selected_tool_id) {
    tool = engine::find_tool(*state_.selected_tool_id);
    // A tool the catalogue does not know returns the panel to the list on the next frame.
    if (tool == nullptr) {
      state_.selected_tool_id.reset();
      return;
    }
  }
  const ui::Palette palette = this->palette();
  const ui::kit::StyleColorGuard fill(ImGuiCol_WindowBg, color(palette.panel));
  const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(14, 12));
  const auto side = panels.side("tools_panel", ui::kit::Side::Left,
                                {.default_width = 272, .min_width = 272, .max_width = 272, .resizable = false});
  ui::kit::set_far_margins(10, 10);
  std::optional<std::string> pending;

  const HeaderClicks header =
      tools_panel_header(app_.ui(), palette, tool != nullptr ? tool->title : "All tools", tool != nullptr);
  if (header.back) {
    state_.selected_tool_id.reset();
    state_.workspace_mode = WorkspaceMode::All;
  }
  if (header.close) state_.tools_panel_open = false;

  if (tool == nullptr) {
    const ui::kit::ChildGuard scroll("tools_scroll", ImVec2(0, 0), false, 0);
    all_tools_list(palette);
    return;
  }

  if (tool->status.kind == ToolStatus::Kind::Planned) {
    tools_panel_footnote(app_.ui(), tool->status.milestone.value_or(""), palette);
  }
  // The measuring section and the stamp list hold everything those tools do: no command list,
  // and they scroll whole.
  if (tool->id == "measure" || tool->id == "stamp") {
    const ui::kit::ChildGuard scroll("tools_scroll", ImVec2(0, 0), false, 0);
    (void)app_.draw_tool_page_sections(tool->id, AreaContext::ToolPagePart::BeforeCommands);
    (void)app_.draw_tool_page_sections(tool->id, AreaContext::ToolPagePart::AfterCommands);
    return;
  }
  // The edit and form sections stay in place above the commands, which scroll on their own.
  pending = app_.draw_tool_page_sections(tool->id, AreaContext::ToolPagePart::BeforeCommands);
  const bool redact = tool->id == "redact";
  const float room = ImGui::GetContentRegionAvail().y;
  {
    const ui::kit::FittedScroll commands("tools_commands",
                                         redact ? std::max(room - kMarkRowRoom, kLeastCommandHeight) : room);
    if (auto chosen = tool_command_list(*tool, palette)) pending = std::move(chosen);
  }
  if (redact) {
    const DocumentTab* tab = app_.active_tab();
    const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
    const std::uint64_t marks = session != nullptr ? session->redaction_mark_count() : 0;
    if (const auto chosen = redaction_mark_row(app_.ui(), palette, marks)) pending = std::string(*chosen);
  }
  if (pending) invoke_command(*pending);
}

void ChromeArea::all_tools_list(const ui::Palette& palette) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const auto tools = engine::tool_infos();
  const std::size_t shown = state_.catalogue_expanded ? tools.size() : std::min(tools.size(), kCollapsedTools);
  for (std::size_t i = 0; i < shown; ++i) {
    const engine::ToolInfo& entry = tools[i];
    // A badge, or the hint a planned tool shows under the pointer, keeps its room at the row's end.
    std::optional<std::string> badge;
    if (entry.badge) badge = std::string(ui::tr(*entry.badge));
    std::optional<std::string> planned;
    if (!badge && entry.status.kind == ToolStatus::Kind::Planned) {
      planned = std::string(ui::tr("Planned")) + " \u00b7 " + std::string(entry.status.milestone.value_or(""));
    }
    float right_room = 0;
    if (badge) right_room = pill_room(app_.ui(), *badge);
    if (planned) {
      const FontScope face(app_.ui(), ui::kMediumFamily, kHintSize);
      right_room = ImGui::CalcTextSize(planned->c_str()).x + 10 + 8;
    }
    const ui::kit::Response row =
        tool_row(app_.ui(), palette, kToolRow, "tool_" + std::string(entry.id), std::string(ui::tr(entry.title)),
                 entry.icon, tool_accent(entry), palette.text, right_room);
    if (badge) {
      paint_pill(app_.ui(), row, {*badge, {255, 255, 255, 255}, palette.accent_alt});
    } else if (planned && row.hovered) {
      const FontScope face(app_.ui(), ui::kMediumFamily, kHintSize);
      const float w = ImGui::CalcTextSize(planned->c_str()).x;
      list->AddText(ImVec2(static_cast<float>(row.rect.x1) - 10 - w,
                           static_cast<float>(row.rect.y0 + row.rect.y1) / 2 - ImGui::GetFontSize() / 2),
                    color(palette.text_weak), planned->c_str());
    }
    const std::string hover =
        entry.status.kind == ToolStatus::Kind::Available ? std::string(ui::tr("Available"))
        : entry.status.kind == ToolStatus::Kind::Planned
            ? planned_text(entry.status) + " \u2014 " + std::string(ui::tr("open to see what it will include"))
            : std::string(ui::tr("Optional: needs an AI provider you configure"));
    ui::kit::hover_text(app_.ui(), row, hover);
    if (row.clicked) state_.selected_tool_id = std::string(entry.id);
  }
  ImGui::Dummy(ImVec2(0, 4));
  const FontScope face(app_.ui(), ui::kMediumFamily, kSwitchSize);
  const std::string more(ui::tr(state_.catalogue_expanded ? "View less" : "View more"));
  const ui::kit::Response toggle =
      ui::kit::custom_widget(app_.ui(), {.id = "tools_more", .size = ImGui::CalcTextSize(more.c_str()), .label = more});
  list->AddText(ImVec2(static_cast<float>(toggle.rect.x0), static_cast<float>(toggle.rect.y0)), color(palette.link),
                more.c_str());
  if (toggle.clicked) state_.catalogue_expanded = !state_.catalogue_expanded;
}

std::optional<std::string> ChromeArea::tool_command_list(const engine::ToolInfo& tool, const ui::Palette& palette) {
  std::optional<std::string> pending;
  for (const engine::ToolGroup& group : tool.groups) {
    ui::kit::section_heading(app_.ui(), group.title, palette);
    for (const engine::ToolItem& item : group.items) {
      // The signature and initials are offered by the signing panel's own entries.
      if (tool.id == "fill_sign" &&
          (item.command.starts_with("sign.fill.signature") || item.command.starts_with("sign.fill.initials"))) {
        continue;
      }
      const bool ready = catalogue_item_ready(item);
      Pill pill{std::string(ui::tr("AI")), palette.text_secondary, palette.pressed};
      if (ready) {
        pill = {std::string(ui::tr("Ready")), {0x1E, 0x7B, 0x43, 255}, {0xDD, 0xF3, 0xE4, 255}};
      } else if (item.status.kind == ToolStatus::Kind::Planned) {
        pill = {std::string(item.status.milestone.value_or("")), palette.text_secondary, palette.pressed};
      }
      const ui::kit::Response row =
          tool_row(app_.ui(), palette, kCommandRow, "item_" + std::string(item.command),
                   std::string(ui::tr(item.label)), item.icon, ready ? tool_accent(tool) : palette.text_weak,
                   ready ? palette.text : palette.text_secondary, pill_room(app_.ui(), pill.text));
      paint_pill(app_.ui(), row, pill);
      ui::kit::hover_text(app_.ui(), row, item.command);
      if (row.clicked) pending = std::string(item.command);
    }
  }
  // The Fill & Sign page ends with the signer's own entries.
  if (auto chosen = app_.draw_tool_page_sections(tool.id, AreaContext::ToolPagePart::AfterCommands)) {
    pending = std::move(chosen);
  }
  return pending;
}

}  // namespace quirelet::gui
