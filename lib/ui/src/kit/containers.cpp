#include "quirelet/ui/kit/containers.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "quirelet/ui/theme/palette.hpp"
#include "quirelet/ui/theme/theme_style.hpp"

namespace quirelet::ui::kit {
namespace {

// A dialog keeps this far from the window's edges, and its body is never made smaller than
// this, in points.
constexpr float kModalMargin = 16;
constexpr float kLeastBody = 60;

constexpr ImGuiWindowFlags kFixedWindow = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

AccessNode container_node(const char* id, Role role, std::optional<std::string> label) {
  AccessNode node;
  node.id = ImGui::GetID(id);
  node.role = role;
  node.label = std::move(label);
  return node;
}

const char* place(ImVec2 pos, ImVec2 size, const char* id) {
  ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  return id;
}

AccessNode with_bounds(AccessNode node, ImVec2 pos, ImVec2 size) {
  node.bounds = Bounds{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  return node;
}

}  // namespace

PanelScope::PanelScope(Ui& ui, const char* id, ImVec2 pos, ImVec2 size, ImGuiWindowFlags extra)
    : window_(place(pos, size, id), nullptr, kFixedWindow | extra),
      container_(ui, with_bounds(container_node(id, Role::GenericContainer, std::string(id)), pos, size)) {}

Panels::Panels(Ui& ui) : ui_(ui) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  min_ = viewport->WorkPos;
  max_ = ImVec2(viewport->WorkPos.x + viewport->WorkSize.x, viewport->WorkPos.y + viewport->WorkSize.y);
}

PanelScope Panels::top(const char* id, float height) {
  height = std::min(height, max_.y - min_.y);
  const ImVec2 pos = min_;
  min_.y += height;
  // A strip of fixed height never scrolls: a wheel turn that no area inside it takes would move
  // its whole row by the few points its content overhangs.
  return PanelScope(ui_, id, pos, ImVec2(max_.x - pos.x, height), ImGuiWindowFlags_NoScrollWithMouse);
}

PanelScope Panels::bottom(const char* id, float height) {
  height = std::min(height, max_.y - min_.y);
  max_.y -= height;
  return PanelScope(ui_, id, ImVec2(min_.x, max_.y), ImVec2(max_.x - min_.x, height));
}

PanelScope Panels::side(const char* id, Side side, const SidePanelOptions& options) {
  const std::uint64_t key = ImGui::GetID(id);
  float& width = ui_.panel_width(key, options.default_width);
  width =
      std::clamp(width, options.min_width, std::max(options.min_width, std::min(options.max_width, max_.x - min_.x)));
  const ImVec2 pos = side == Side::Left ? min_ : ImVec2(max_.x - width, min_.y);
  const ImVec2 size(width, max_.y - min_.y);
  if (side == Side::Left)
    min_.x += width;
  else
    max_.x -= width;
  if (options.resizable) {
    // The splitter is a thin window of its own on the panel's inner edge, so the panel's
    // clipping never hides it.
    constexpr float kGrip = 6;
    const float edge = side == Side::Left ? pos.x + width - kGrip / 2 : pos.x - kGrip / 2;
    const std::string grip = std::string("##grip_") + id;
    const StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const StyleVarGuard border(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // Without this the toolkit widens the window to its 32-point least size, and the grip takes
    // the pointer from whatever lies beside the edge.
    const StyleVarGuard least(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    const WindowGuard window(place(ImVec2(edge, pos.y), ImVec2(kGrip, size.y), grip.c_str()), nullptr,
                             kFixedWindow | ImGuiWindowFlags_NoBackground);
    ImGui::InvisibleButton("##splitter", ImVec2(kGrip, size.y));
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
      const float delta = ImGui::GetIO().MouseDelta.x;
      width += side == Side::Left ? delta : -delta;
    }
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ui_.context().set_cursor(shell::CursorShape::ResizeHorizontal);
    AccessNode splitter;
    splitter.id = ImGui::GetItemID();
    splitter.role = Role::Splitter;
    splitter.label = std::string(id) + " width";
    splitter.value = std::to_string(static_cast<int>(std::lround(width)));
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    splitter.bounds = Bounds{min.x, min.y, max.x, max.y};
    ui_.registry().add(std::move(splitter));
    ui_.bring_to_front(ImGui::GetCurrentWindow(), Ui::Front::Foreground);
  }
  return PanelScope(ui_, id, pos, size);
}

PanelScope Panels::central(const char* id) {
  return PanelScope(ui_, id, min_, ImVec2(std::max(0.0f, max_.x - min_.x), std::max(0.0f, max_.y - min_.y)));
}

void set_far_margins(float right, float bottom) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 shift(window->WindowPadding.x - right, window->WindowPadding.y - bottom);
  for (ImRect* rect : {&window->WorkRect, &window->ContentRegionRect}) {
    rect->Max.x = std::max(rect->Min.x, rect->Max.x + shift.x);
    rect->Max.y = std::max(rect->Min.y, rect->Max.y + shift.y);
  }
}

void stroke_window_edge(ImU32 colour) {
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetWindowPos();
  const ImVec2 end(at.x + ImGui::GetWindowWidth(), at.y + ImGui::GetWindowHeight());
  list.PushClipRect(at, end, false);
  // The toolkit centres the line half a pixel inside the rectangle it is given: the window's own
  // rectangle puts it on the edge's pixels exactly, not across two half-lit rows.
  list.AddRect(at, end, colour, 0, 0, 1);
  list.PopClipRect();
}

FrameScope::FrameScope(Ui&, const FrameStyle& style) : style_(style), list_(ImGui::GetWindowDrawList()) {
  ImVec2 cursor = ImGui::GetCursorScreenPos();
  cursor.x += style_.outer_margin;
  cursor.y += style_.outer_margin;
  origin_ = cursor;
  splitter_.Split(list_, 2);
  splitter_.SetCurrentChannel(list_, 1);
  ImGui::SetCursorScreenPos(ImVec2(cursor.x + style_.inner_margin, cursor.y + style_.inner_margin));
  ImGui::BeginGroup();
}

void paint_shadow(ImDrawList& list, ImVec2 min, ImVec2 max, float radius, const Shadow& shadow) {
  if (shadow.blur <= 0 || (shadow.color >> IM_COL32_A_SHIFT) == 0) return;
  // A blur drawn as rings growing outwards with falling alpha.
  const int rings = std::max(1, static_cast<int>(std::ceil(shadow.blur / 2)));
  const float alpha = static_cast<float>((shadow.color >> IM_COL32_A_SHIFT) & 0xFF);
  for (int i = rings; i >= 1; --i) {
    const float grow = shadow.blur * static_cast<float>(i) / static_cast<float>(rings) / 2;
    const auto a = static_cast<ImU32>(alpha / static_cast<float>(rings) * 0.8f);
    const ImU32 color = (shadow.color & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
    list.AddRectFilled(ImVec2(min.x - grow, min.y - grow + shadow.offset_y),
                       ImVec2(max.x + grow, max.y + grow + shadow.offset_y), color, radius + grow);
  }
}

FrameScope::~FrameScope() {
  ImGui::EndGroup();
  const ImVec2 content_max = ImGui::GetItemRectMax();
  const ImVec2 max(content_max.x + style_.inner_margin, content_max.y + style_.inner_margin);
  splitter_.SetCurrentChannel(list_, 0);
  paint_shadow(*list_, origin_, max, style_.radius, style_.shadow);
  if (style_.fill != 0) list_->AddRectFilled(origin_, max, style_.fill, style_.radius);
  if (style_.stroke != 0 && style_.stroke_width > 0) {
    list_->AddRect(origin_, max, style_.stroke, style_.radius, 0, style_.stroke_width);
  }
  splitter_.Merge(list_);
  // Reserve the outer margin after the frame.
  ImGui::SetCursorScreenPos(ImVec2(origin_.x - style_.outer_margin, max.y));
  ImGui::Dummy(ImVec2(max.x - origin_.x + 2 * style_.outer_margin, style_.outer_margin));
}

namespace {

const char* area_window(ImVec2 pos, const char* id) {
  ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
  return id;
}

constexpr ImGuiWindowFlags kAreaWindow = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                         ImGuiWindowFlags_NoNav;

ImGuiWindowFlags layer_flags(Layer layer) {
  return layer == Layer::Background ? ImGuiWindowFlags_NoBringToFrontOnFocus : 0;
}

AccessNode area_node(Ui& ui, const char* id, Layer layer) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  switch (layer) {
    case Layer::Background: ImGui::BringWindowToDisplayBack(window); break;
    case Layer::Middle: break;
    case Layer::Foreground: ui.bring_to_front(window, Ui::Front::Foreground); break;
    case Layer::Tooltip: ui.bring_to_front(window, Ui::Front::Tooltip); break;
  }
  AccessNode node = container_node(id, Role::GenericContainer, std::string(id));
  node.bounds = Bounds{window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y};
  return node;
}

}  // namespace

ImVec2 inside_window(const char* id, ImVec2 pos) {
  const ImGuiWindow* window = ImGui::FindWindowByName(id);
  if (window == nullptr) return pos;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 min = viewport->WorkPos;
  const ImVec2 max(viewport->WorkPos.x + viewport->WorkSize.x, viewport->WorkPos.y + viewport->WorkSize.y);
  return ImVec2(std::max(min.x, std::min(pos.x, max.x - window->Size.x)),
                std::max(min.y, std::min(pos.y, max.y - window->Size.y)));
}

AreaScope::AreaScope(Ui& ui, const char* id, ImVec2 pos, Layer layer)
    : window_(area_window(pos, id), nullptr, kAreaWindow | layer_flags(layer)),
      container_(ui, area_node(ui, id, layer)) {}

ModalScope::ModalScope(Ui& ui, const char* id, std::string_view title, bool& open) : ui_(ui) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const std::uint64_t modal_id = ImGui::GetID(id);
  const Ui::ModalEntry entry = ui.enter_modal(modal_id);
  const bool topmost = entry.topmost;
  topmost_ = topmost;
  const std::string name = std::string(title) + "##" + id;
  const ThemeVisuals visuals = theme_visuals(theme_palette().dark);
  {
    const std::string backdrop = std::string("##backdrop_") + id;
    const StyleColorGuard dim(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 100));
    const StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const StyleVarGuard rounding(ImGuiStyleVar_WindowRounding, 0.0f);
    const StyleVarGuard border(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const WindowGuard window(place(viewport->Pos, viewport->Size, backdrop.c_str()), nullptr,
                             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav);
    ui.bring_modal_to_front(ImGui::GetCurrentWindow(), modal_id);
    // The dialog's shadow lies on the dimmed backdrop, under the dialog as it was last drawn
    // (it keeps its place and size from one frame to the next).
    if (const ImGuiWindow* last = ImGui::FindWindowByName(name.c_str()); last != nullptr && !entry.fresh) {
      const auto& s = visuals.window_shadow;
      paint_shadow(*ImGui::GetWindowDrawList(), last->Pos,
                   ImVec2(last->Pos.x + last->Size.x, last->Pos.y + last->Size.y), visuals.window_corner,
                   {s.offset_y, s.blur, IM_COL32(s.colour.r, s.colour.g, s.colour.b, s.colour.a)});
    }
    if (ImGui::InvisibleButton("##dismiss", viewport->Size) && topmost) {
      open = false;
      closed_by_ = ModalClose::Backdrop;
    }
  }
  if (topmost && open && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) && !ui.layer_over_modals() &&
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    open = false;
    closed_by_ = ModalClose::Escape;
  }
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  if (entry.take_focus) ImGui::SetNextWindowFocus();
  // No title bar: every dialog heads its body with its own title, in its own face. Dialogs are
  // the theme's windows: its corner and outline are theirs, while the panels and areas, which
  // the toolkit also makes windows, keep square unframed edges.
  {
    const StyleVarGuard corner(ImGuiStyleVar_WindowRounding, visuals.window_corner);
    const StyleVarGuard outline(ImGuiStyleVar_WindowBorderSize, visuals.window_outline_width);
    const Rgba fill = visuals.window_fill;
    const StyleColorGuard window_fill(ImGuiCol_WindowBg, IM_COL32(fill.r, fill.g, fill.b, fill.a));
    window_.emplace(name.c_str(), nullptr,
                    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
  }
  ImGuiWindow* dialog = ImGui::GetCurrentWindow();
  ui.bring_modal_to_front(dialog, modal_id);
  AccessNode node;
  node.id = modal_id;
  node.role = Role::Dialog;
  node.label = std::string(title);
  node.bounds = Bounds{dialog->Pos.x, dialog->Pos.y, dialog->Pos.x + dialog->Size.x, dialog->Pos.y + dialog->Size.y};
  container_.emplace(ui, std::move(node));
  open_body(ImGui::GetID(name.c_str()));
}

ModalScope::~ModalScope() {
  close_body();
  container_.reset();
  window_.reset();
}

void ModalScope::open_body(std::uint64_t fit_id) {
  fit_id_ = fit_id;
  const Ui::ModalFit& fit = ui_.modal_fit(fit_id);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGuiWindow* dialog = ImGui::GetCurrentWindow();
  // What the window leaves for the body: a margin all round, the dialog's padding and its
  // closing rows.
  // The body starts at the dialog's left edge and indents its lines by the dialog's padding, so
  // positions inside it read as they would in the dialog itself; the dialog is then as wide as
  // the body and the padding on its right.
  const float room_width = std::max(kLeastBody, viewport->Size.x - 2 * kModalMargin - style.WindowPadding.x);
  const float room_height = std::max(kLeastBody, viewport->Size.y - 2 * (kModalMargin + style.WindowPadding.y) -
                                                     fit.footer_height - style.ItemSpacing.y);
  // Until the body has been measured it may take the whole room; it shrinks to its contents
  // the frame after.
  float width = room_width;
  float height = room_height;
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings;
  if (fit.measured) {
    const bool tall = fit.body_height > room_height;
    height = std::min(fit.body_height, room_height);
    width = fit.body_width + (tall ? style.ScrollbarSize : 0);
    if (width > room_width) {
      width = room_width;
      height = std::min(height + style.ScrollbarSize, room_height);
      flags |= ImGuiWindowFlags_HorizontalScrollbar;
    }
  }
  ImGui::SetCursorPosX(0);
  ImGui::BeginChild("##dialog_body", ImVec2(std::max(width, 1.0F), std::max(height, 1.0F)), false, flags);
  ImGui::Indent(style.WindowPadding.x);
  footer_.dialog = dialog;
  footer_.body = ImGui::GetCurrentWindow();
  outer_footer_ = ui_.swap_dialog_footer(&footer_);
}

void ModalScope::close_body() {
  if (footer_.body == nullptr) return;
  ImGuiWindow* body = ImGui::GetCurrentWindow();
  if (body == footer_.body) {
    ImGui::Unindent(ImGui::GetStyle().WindowPadding.x);
    Ui::ModalFit& fit = ui_.modal_fit(fit_id_);
    const ImVec2 content(body->DC.CursorMaxPos.x - body->DC.CursorStartPos.x,
                         body->DC.CursorMaxPos.y - body->DC.CursorStartPos.y);
    const bool changed = !fit.measured || std::abs(fit.body_width - content.x) > 0.5F ||
                         std::abs(fit.body_height - content.y) > 0.5F ||
                         std::abs(fit.footer_height - footer_.height) > 0.5F;
    fit = Ui::ModalFit{content.x, content.y, footer_.height, true};
    if (changed) ui_.context().request_repaint();
  }
  ImGui::EndChild();
  ui_.swap_dialog_footer(outer_footer_);
  // The closing rows were drawn under the body; the dialog's layout takes their height now.
  const float rows = footer_.height - ImGui::GetStyle().ItemSpacing.y;
  if (rows > 0) ImGui::Dummy(ImVec2(0, rows));
  footer_.body = nullptr;
}

}  // namespace quirelet::ui::kit
