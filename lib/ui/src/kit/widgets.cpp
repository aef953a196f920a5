#include "quirelet/ui/kit/widgets.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/multiline_field.hpp"
#include "quirelet/ui/text/line_breaks.hpp"
#include "widget_items.hpp"

namespace quirelet::ui::kit {
namespace {

constexpr double kHoverDelay = 0.35;
// Widest a label grows, in font heights, in a window that sizes itself to its content.
constexpr float kSelfSizingLabelEms = 32.0f;

std::string toolkit_label(std::string_view label, const std::string& id) {
  std::string text(label);
  if (!id.empty()) text += "##" + id;
  return text;
}

// The theme's own colour of `slot`, as installed before this frame's screens pushed their own:
// a hover text drawn where a screen tinted its labels (white on a primary button) keeps the
// colours the theme gives hover texts.
ImU32 theme_colour(ImGuiCol slot) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (const ImGuiColorMod& pushed : g.ColorStack) {
    if (pushed.Col == slot) return ImGui::ColorConvertFloat4ToU32(pushed.BackupValue);
  }
  return ImGui::ColorConvertFloat4ToU32(g.Style.Colors[slot]);
}

// The toolkit reads a null end as "up to the NUL": an empty view may have no data at all.
void draw_text_run(std::string_view text) {
  if (text.empty()) text = "";
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// Where a label's lines break: where the caller set them to, else at the window's edge. A
// window that sizes itself to its content takes its edge from that content, so a tip holding
// only a label would shrink to its widest letter, one letter a line; there lines may run to a
// readable width first.
float label_wrap_position() {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->DC.TextWrapPos >= 0.0f) return window->DC.TextWrapPos;
  if ((window->Flags & ImGuiWindowFlags_AlwaysAutoResize) == 0) return 0.0f;
  const float edge = window->WorkRect.Max.x - window->Pos.x;
  return std::max(edge, ImGui::GetCursorPosX() + kSelfSizingLabelEms * ImGui::GetFontSize());
}

// Text of a script without spaces between words, broken into lines by our own rules: the
// toolkit breaks only at spaces, which strands a Latin word such as "PDF" on a line of its own
// beside a long run of Japanese.
void draw_broken_lines(std::string_view text, float wrap_position) {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_position);
  if (wrap_position < 0.0f || width <= 0.0f) {
    draw_text_run(text);
    return;
  }
  const auto measure = [](std::string_view piece) {
    return piece.empty() ? 0.0f : ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x;
  };
  std::string lines;
  bool first = true;
  for (const std::string_view line : wrap_lines(text, width, measure)) {
    if (!std::exchange(first, false)) lines += '\n';
    lines += line;
  }
  ImGui::PushTextWrapPos(-1.0f);
  draw_text_run(lines);
  ImGui::PopTextWrapPos();
}

// Room around a tip's frame for its shadow: half the blur around, and the offset below.
constexpr float kTipShadowRoom = 12.0f;

// The pop-up shadow of the theme whose pop-up fill is `fill`: black at alpha 90 over a dark
// fill, 30 over a light one.
ImU32 popup_shadow(ImU32 fill) {
  const auto channel = [fill](int shift) { return static_cast<int>((fill >> shift) & 0xFF); };
  const int luma =
      (channel(IM_COL32_R_SHIFT) * 299 + channel(IM_COL32_G_SHIFT) * 587 + channel(IM_COL32_B_SHIFT) * 114) / 1000;
  return IM_COL32(0, 0, 0, luma < 128 ? 90 : 30);
}

}  // namespace

Response button(Ui& ui, std::string_view label, const WidgetOptions& options) {
  const std::string text = toolkit_label(label, options.id);
  const std::uint64_t id = ImGui::GetID(text.c_str());
  const bool semantic = ui.take_click(id) && options.enabled;
  bool clicked = false;
  {
    DisabledGuard disabled(!options.enabled);
    clicked = ImGui::Button(text.c_str());
  }
  Response r = item_response(id);
  r.clicked = clicked || semantic;
  ui.registry().add(node_for(r, Role::Button, label, options.enabled, true));
  return r;
}

Response selectable_label(Ui& ui, bool selected, std::string_view label, const WidgetOptions& options) {
  const std::string text = toolkit_label(label, options.id);
  const std::uint64_t id = ImGui::GetID(text.c_str());
  const bool semantic = ui.take_click(id) && options.enabled;
  bool clicked = false;
  {
    DisabledGuard disabled(!options.enabled);
    const ImVec2 size = ImGui::CalcTextSize(text.c_str(), nullptr, true);
    clicked = ImGui::Selectable(text.c_str(), selected, 0, size);
  }
  Response r = item_response(id);
  r.clicked = clicked || semantic;
  AccessNode node = node_for(r, Role::Button, label, options.enabled, true);
  node.selected = selected;
  ui.registry().add(std::move(node));
  return r;
}

Response label(Ui& ui, std::string_view text) {
  const std::uint64_t id = ui.next_label_id();
  const float wrap = label_wrap_position();
  if (has_unspaced_script(text)) {
    draw_broken_lines(text, wrap);
  } else {
    ImGui::PushTextWrapPos(wrap);
    draw_text_run(text);
    ImGui::PopTextWrapPos();
  }
  Response r = item_response(id);
  ui.registry().add(node_for(r, Role::Label, text, true, false));
  return r;
}

Response check_box(Ui& ui, std::string_view label, bool& value, const WidgetOptions& options) {
  const std::string text = toolkit_label(label, options.id);
  const std::uint64_t id = ImGui::GetID(text.c_str());
  const bool semantic = ui.take_click(id) && options.enabled;
  if (semantic) value = !value;
  bool changed = false;
  {
    DisabledGuard disabled(!options.enabled);
    const InputEdge edge;
    changed = ImGui::Checkbox(text.c_str(), &value);
  }
  Response r = item_response(id);
  r.clicked = changed || semantic;
  r.changed = changed || semantic;
  AccessNode node = node_for(r, Role::CheckBox, label, options.enabled, true);
  node.toggled = value ? Toggled::True : Toggled::False;
  ui.registry().add(std::move(node));
  return r;
}

Response combo_box(Ui& ui, std::string_view label, std::size_t& selected, std::span<const std::string> items,
                   const WidgetOptions& options) {
  const std::string text = toolkit_label(label, options.id);
  const std::uint64_t id = ImGui::GetID(text.c_str());
  const auto toolkit_id = static_cast<ImGuiID>(id);
  if (ui.take_click(id) && options.enabled) {
    // The toolkit names a combo's list after the combo's own id.
    ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, toolkit_id));
  }
  const std::string preview = selected < items.size() ? items[selected] : std::string();
  Response r;
  bool changed = false;
  DisabledGuard disabled(!options.enabled);
  ComboGuard combo(text.c_str(), preview.c_str(), 0);
  // While the list is open the toolkit's last item is the list's window, not the combo.
  r = item_response(id);
  if (combo.open()) {
    r.rect = ui.remembered_rect(id);
  } else {
    ui.remembered_rect(id) = r.rect;
  }
  AccessNode node = node_for(r, Role::ComboBox, label, options.enabled, true);
  node.value = preview;
  ui.registry().open_container(std::move(node));
  if (combo.open()) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const IdGuard guard(static_cast<int>(i));
      const std::uint64_t option_id = ImGui::GetID(items[i].c_str());
      const bool picked = ui.take_click(option_id);
      const bool is_selected = i == selected;
      if (ImGui::Selectable(items[i].c_str(), is_selected) || picked) {
        changed = changed || i != selected;
        selected = i;
        if (picked) ImGui::CloseCurrentPopup();
      }
      Response option = item_response(option_id);
      AccessNode entry = node_for(option, Role::ListBoxOption, items[i], true, true);
      entry.selected = is_selected;
      ui.registry().add(std::move(entry));
    }
  }
  ui.registry().close_container();
  r.changed = changed;
  return r;
}

namespace {

// Keeps at most `*limit` characters after every edit, so a paste or a replaced selection is cut
// like typing is.
int limit_chars(ImGuiInputTextCallbackData* data) {
  const std::size_t limit = *static_cast<const std::size_t*>(data->UserData);
  std::size_t chars = 0;
  for (int i = 0; i < data->BufTextLen; ++i) {
    if ((data->Buf[i] & 0xC0) == 0x80) continue;
    if (chars++ == limit) {
      data->DeleteChars(i, data->BufTextLen - i);
      break;
    }
  }
  return 0;
}

}  // namespace

namespace {

// `height` in points for a multi-line field; 0 leaves it to the toolkit.
Response sized_text_field(Ui& ui, std::string_view name, std::string& text, const TextFieldOptions& options,
                          float height) {
  const std::string toolkit = "##" + (options.key.empty() ? std::string(name) : options.key);
  const std::uint64_t id = ImGui::GetID(toolkit.c_str());
  if ((ui.take_click(id) && options.enabled) || options.request_focus) ImGui::SetKeyboardFocusHere(0);
  ImGuiInputTextFlags flags = 0;
  if (options.password) flags |= ImGuiInputTextFlags_Password;
  if (options.select_all) flags |= ImGuiInputTextFlags_AutoSelectAll;
  std::size_t limit = options.char_limit;
  if (options.char_limit > 0) flags |= ImGuiInputTextFlags_CallbackEdit;
  bool changed = false;
  {
    DisabledGuard disabled(!options.enabled);
    std::optional<InputEdge> edge;
    if (options.edge) edge.emplace();
    if (options.width > 0) ImGui::SetNextItemWidth(options.width);
    if (options.multiline) {
      changed = ImGui::InputTextMultiline(toolkit.c_str(), &text, ImVec2(options.width, height), flags,
                                          options.char_limit > 0 ? limit_chars : nullptr, &limit);
      // The toolkit selects all on taking the keys in single-line fields only; a field of several
      // lines asked to do the same is selected here, in characters, on the frame it takes them.
      const ImGuiContext& g = *ImGui::GetCurrentContext();
      if (options.select_all && g.ActiveId == id && g.ActiveIdPreviousFrame != id) {
        if (ImGuiInputTextState* state = ImGui::GetInputTextState(static_cast<ImGuiID>(id))) {
          state->SelectAll();
          // The press that opened the field must not drag the selection away again.
          state->SelectedAllMouseLock = true;
        }
      }
    } else {
      changed = ImGui::InputTextWithHint(toolkit.c_str(), options.hint.c_str(), &text, flags,
                                         options.char_limit > 0 ? limit_chars : nullptr, &limit);
    }
  }
  // The toolkit draws no hint in a field of several lines: ours stands where the text would begin.
  if (options.multiline && text.empty() && !options.hint.empty()) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(min, max, true);
    list->AddText(ImVec2(min.x + padding.x, min.y + padding.y), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                  options.hint.c_str());
    list->PopClipRect();
  }
  Response r = item_response(id);
  r.changed = changed;
  r.has_focus = ImGui::IsItemActive();
  const Role role = options.password    ? Role::PasswordInput
                    : options.multiline ? Role::MultilineTextInput
                                        : Role::TextInput;
  AccessNode node = node_for(r, role, name, options.enabled, true);
  if (!options.password) node.value = text;
  if (!options.hint.empty()) node.description = options.hint;
  ui.registry().add(std::move(node));
  if (r.has_focus) ui.registry().set_focus(id);
  return r;
}

}  // namespace

Response text_field(Ui& ui, std::string_view name, std::string& text, const TextFieldOptions& options) {
  return sized_text_field(ui, name, text, options, 0);
}

Response multiline_field(Ui& ui, std::string_view name, std::string& text, TextFieldOptions options, int lines) {
  options.multiline = true;
  const float height =
      static_cast<float>(std::max(lines, 1)) * ImGui::GetTextLineHeight() + 2 * ImGui::GetStyle().FramePadding.y;
  return sized_text_field(ui, name, text, options, height);
}

void hover_text(Ui& ui, const Response& response, std::string_view text) {
  if (!response.hovered) return;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // Widgets that claim the hover wait out the delay; others count from our frame.
  double hovered_for = kHoverDelay;
  if (g.HoveredId == response.id || g.HoveredIdPreviousFrame == response.id) {
    // When the pointer came onto the widget, kept in the window's storage with the last frame
    // it was seen there: the toolkit's own hover timer starts again in every frame where an item
    // below the widget (a title bar's drag area) claims the hover first.
    ImGuiStorage& seen = *ImGui::GetStateStorage();
    const auto id = static_cast<ImGuiID>(response.id);
    const ImGuiID since_key = ImHashStr("hover-since", 0, id);
    const ImGuiID frame_key = ImHashStr("hover-frame", 0, id);
    const double now = ImGui::GetTime();
    const int last_frame = seen.GetInt(frame_key, -2);
    if (last_frame < g.FrameCount - 1) seen.SetFloat(since_key, static_cast<float>(now));
    seen.SetInt(frame_key, g.FrameCount);
    hovered_for = std::max(now - static_cast<double>(seen.GetFloat(since_key, static_cast<float>(now))), 0.0);
  }
  if (hovered_for < kHoverDelay) {
    ui.context().request_repaint_after(kHoverDelay - hovered_for);
    return;
  }
  Bounds box;
  {
    // The toolkit's tip window is made see-through and keeps room around a painted frame, so
    // the frame's outline and the pop-up shadow below it are drawn inside the window's own clip.
    const ImU32 fill = theme_colour(ImGuiCol_PopupBg);
    const ImU32 outline = theme_colour(ImGuiCol_Border);
    const StyleColorGuard ink(ImGuiCol_Text, theme_colour(ImGuiCol_Text));
    const StyleColorGuard clear(ImGuiCol_PopupBg, IM_COL32(0, 0, 0, 0));
    const StyleVarGuard no_border(ImGuiStyleVar_PopupBorderSize, 0.0F);
    const StyleVarGuard no_padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const TooltipGuard tooltip;
    {
      const FrameScope frame(ui, {.fill = fill,
                                  .stroke = outline,
                                  .stroke_width = 1,
                                  .radius = 6,
                                  .inner_margin = 8,
                                  .outer_margin = kTipShadowRoom,
                                  .shadow = {4, 16, popup_shadow(fill)}});
      draw_text_run(text);
    }
    // The painted frame: the window less the room kept around it.
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // A window that sizes itself is hidden in its first frame and settles in the next ones,
    // which nothing else would draw while the pointer rests.
    if (window->Appearing || window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0 ||
        window->HiddenFramesCannotSkipItems > 0)
      ui.context().request_repaint();
    box = {window->Pos.x + kTipShadowRoom, window->Pos.y + kTipShadowRoom,
           window->Pos.x + window->Size.x - kTipShadowRoom, window->Pos.y + window->Size.y - kTipShadowRoom};
  }
  AccessNode node;
  node.id = response.id ^ 0x7007'1170'0000'0000ULL;
  node.role = Role::Tooltip;
  node.label = std::string(text);
  node.bounds = box;
  ui.registry().add(std::move(node));
}

void disabled_hover_text(Ui& ui, const Response& response, std::string_view text) {
  const ImVec2 min(static_cast<float>(response.rect.x0), static_cast<float>(response.rect.y0));
  const ImVec2 max(static_cast<float>(response.rect.x1), static_cast<float>(response.rect.y1));
  if (!ImGui::IsWindowHovered() || !ImGui::IsMouseHoveringRect(min, max)) return;
  Response over = response;
  over.hovered = true;
  hover_text(ui, over, text);
}

}  // namespace quirelet::ui::kit
