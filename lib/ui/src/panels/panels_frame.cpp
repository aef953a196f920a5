// The side panels' frame: the rail at the window's right edge, the resizable host beside it,
// the find bar over the page, and the requests of the panels applied after they are drawn.
#include <imgui.h>

#include <algorithm>

#include "comments/comment_tools_area.hpp"
#include "comments/comments_area.hpp"
#include "page_dialogs/organizer_area.hpp"
#include "page_view/page_view_area.hpp"
#include "panels/panels_draw.hpp"
#include "panels/panels_frame_area.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "review/a11y_area.hpp"
#include "review/compare_area.hpp"
#include "signing/signing_area.hpp"

namespace quirelet::gui {
namespace {

constexpr float kRailWidth = 48;
// Between the last panel button's room and the view toolbar.
constexpr float kRailGap = 4;

ui::kit::PanelScope styled_side(ui::kit::Panels& panels, const char* id, const ui::kit::SidePanelOptions& options,
                                ImU32 fill) {
  const ui::kit::StyleColorGuard background(ImGuiCol_WindowBg, fill);
  return panels.side(id, ui::kit::Side::Right, options);
}

// The palette's colours for the toolkit's own widgets inside the panels and the find bar.
class PanelColours {
 public:
  explicit PanelColours(const ui::Palette& p)
      : text_(ImGuiCol_Text, colour(p.text)),
        disabled_(ImGuiCol_TextDisabled, colour(p.text_weak)),
        field_(ImGuiCol_FrameBg, colour(p.field)),
        hovered_(ImGuiCol_ButtonHovered, colour(p.hover)),
        pressed_(ImGuiCol_ButtonActive, colour(p.accent_tint)),
        header_(ImGuiCol_Header, colour(p.selection)),
        header_hovered_(ImGuiCol_HeaderHovered, colour(p.hover)),
        header_active_(ImGuiCol_HeaderActive, colour(p.pressed)),
        popup_(ImGuiCol_PopupBg, colour(p.window)),
        check_(ImGuiCol_CheckMark, colour(p.accent)),
        border_(ImGuiCol_Border, colour(p.border)),
        separator_(ImGuiCol_Separator, colour(p.separator)),
        frame_border_(ImGuiStyleVar_FrameBorderSize, 1.0F) {}

 private:
  ui::kit::StyleColorGuard text_, disabled_, field_, hovered_, pressed_, header_, header_hovered_, header_active_,
      popup_, check_, border_, separator_;
  ui::kit::StyleVarGuard frame_border_;
};

constexpr std::size_t kTimedFrames = 240;

// Whether the toolkit's style is a dark one: the panels take the palette of the theme that was
// installed into it, so they match the rest of the window.
bool style_is_dark() {
  const ImVec4 c = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  return 0.2126F * c.x + 0.7152F * c.y + 0.0722F * c.z < 0.5F;
}

void keep_recent(std::vector<float>& list, float value) {
  if (list.size() >= kTimedFrames) list.erase(list.begin());
  list.push_back(value);
}

float milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<float, std::milli>(d).count();
}

}  // namespace

void PanelsFrameArea::draw(ui::kit::Panels& panels, ui::shell::Context& context, const PanelsFrameInput& input) {
  const auto started = std::chrono::steady_clock::now();
  const bool timed = panels_.side_panel == SidePanel::Pages;
  if (timed && panels_.last_frame) keep_recent(panels_.frame_ms, milliseconds(started - *panels_.last_frame));
  panels_.last_frame = timed ? std::optional(started) : std::nullopt;
  draw_frame(panels, context, input);
  if (timed) keep_recent(panels_.panel_ms, milliseconds(std::chrono::steady_clock::now() - started));
}

void PanelsFrameArea::side_panel_rail(ui::kit::Panels& panels, PanelFrame& frame, const PanelsFrameInput& input) {
  const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(6, 8));
  const auto rail =
      styled_side(panels, "side_rail", {kRailWidth, kRailWidth, kRailWidth, false}, colour(frame.palette.surface));
  ui::kit::stroke_window_edge(colour(frame.palette.separator));
  {
    // On a short window the panel buttons give way to the view toolbar below them: they keep
    // the room the toolbar left last frame and scroll under the wheel there, so that none of
    // them stands over, and takes the clicks of, the page controls.
    const float room = std::max(ImGui::GetContentRegionAvail().y - rail_toolbar_height_ - kRailGap, kRailGap);
    const ui::kit::ChildGuard buttons("rail_buttons", {0, room}, false,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
    const bool show_accessibility = neighbours_.a11y.has_check_of(frame.tab.document_id);
    const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    for (const RailEntry& entry : rail_entries()) {
      if (entry.panel == SidePanel::AccessibilityChecker && !show_accessibility) continue;
      side_panel_rail_button(frame, entry);
    }
  }
  // The view toolbar takes the rest of the rail from its foot up, across the rail's whole
  // width so that a long zoom percentage stays on one line.
  ImGui::SetCursorScreenPos({ImGui::GetWindowPos().x, ImGui::GetCursorScreenPos().y});
  const ui::kit::ChildGuard foot(
      "view_toolbar_area", {kRailWidth, ImGui::GetContentRegionAvail().y}, false,
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
  input.view_toolbar(frame.tab, frame.session);
  rail_toolbar_height_ = view_toolbar_height();
}

void PanelsFrameArea::draw_frame(ui::kit::Panels& panels, ui::shell::Context& context, const PanelsFrameInput& input) {
  engine::Engine& engine = app_.engine();
  std::erase_if(panels_.documents, [&](const auto& entry) { return engine.find(entry.first) == nullptr; });
  DocumentTab* active = app_.active_tab();
  if (active == nullptr) return;
  DocumentTab& tab = *active;
  engine::DocumentSession* session = engine.find(tab.document_id);
  if (session == nullptr) return;
  PanelDocument& doc = panels_.documents[tab.document_id];
  sync_panel_document(doc, *session);
  auto& [organizer, comments, comment_tools, a11y, compare, signing] = neighbours_;
  PageSelectionState& pages = organizer.tab(tab.document_id).selection;
  const bool pages_grid_shown = organizer.tab(tab.document_id).page_grid;
  // Pages a new document state no longer has leave the selection.
  const std::uint64_t page_count = session->inspection.pages.size();
  pages.selected_pages.erase(pages.selected_pages.lower_bound(page_count), pages.selected_pages.end());
  if (pages.selection_anchor && *pages.selection_anchor >= page_count) pages.selection_anchor.reset();
  PanelFrame frame{
      app_.ui(), panels_, doc, tab, *session, pages, ui::palette_for(style_is_dark()), context.pixels_per_point()};
  frame.page_edits_allowed = organizer.edits_allowed();
  frame.tab_order = input.preparing_form;
  frame.comments = comments.prepare(tab, comment_tools.comment_tool_settings());
  frame.accessibility = &a11y.panel_state();
  a11y.panel_state().action.reset();
  frame.compare = &compare.panel_state();
  compare.panel_state().action.reset();
  panels_.bookmark_action.reset();
  panels_.pending_edit.reset();
  panels_.goto_page_request.reset();
  panels_.layer_change.reset();
  panels_.attachment_action.reset();
  panels_.signature_action.reset();
  panels_.find_steps.clear();
  panels_.expand_request.reset();
  panels_.find_close = false;
  if (doc.find && panels_.side_panel != SidePanel::Search) doc.find->in_side_panel = false;

  std::vector<render::RenderRequest> thumbnails;
  const PanelColours colours(frame.palette);
  side_panel_rail(panels, frame, input);
  // Read mode leaves the document alone between the rail and the page.
  if (panels_.side_panel && !input.read_mode) {
    const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(14, 12));
    const auto host = styled_side(panels, "right_panel", {330, 260, 520, true}, colour(frame.palette.panel));
    ui::kit::set_far_margins(12, 8);
    thumbnails = side_panel_host(frame);
  }
  // The organizer's grid stands in for the pages, so there is nothing for the bar to float over;
  // the search stays open and the bar comes back with the pages.
  if (doc.find && !doc.find->in_side_panel && !pages_grid_shown) find_bar(frame);

  // What the panels asked for this frame.
  if (panels_.find_close) {
    doc.find.reset();
    if (panels_.side_panel == SidePanel::Search) panels_.side_panel.reset();
  }
  // A step made in the frame the query changed runs on the restarted search, as the same step a
  // frame later would.
  (void)refresh_find(frame);
  bool stepped = false;
  for (const FindStep step : panels_.find_steps) stepped = doc.find && step_find(*doc.find, step) ? true : stepped;
  if (stepped) scroll_to_current_match(frame);
  if (panels_.layer_change) {
    (void)engine.set_layer_visible(tab.document_id, panels_.layer_change->first, panels_.layer_change->second);
  }
  // Opening an attachment adds a tab, so it waits until this tab is no longer used.
  const std::optional<AttachmentAction> attachment = std::exchange(panels_.attachment_action, std::nullopt);
  std::optional<SignaturePanelAction> signature = std::exchange(panels_.signature_action, std::nullopt);
  if (panels_.goto_page_request && panels_.goto_page_request->destination) {
    tab.go_to_destination(*panels_.goto_page_request->destination, session->inspection.pages);
  } else if (panels_.goto_page_request) {
    tab.go_to_page(panels_.goto_page_request->page);
  }
  comments.take_requests(tab);
  if (auto edit = std::exchange(panels_.pending_edit, std::nullopt)) app_.apply_edit(*edit);
  if (auto action = std::exchange(panels_.page_action_request, std::nullopt)) run_thumbnail_page_action(*action);
  if (auto action = std::exchange(panels_.bookmark_action, std::nullopt)) apply_bookmark_action(*action);

  // The session may have changed above; the jobs go to the state now current.
  session = engine.find(tab.document_id);
  if (session == nullptr) return;
  sync_panel_document(doc, *session);
  PanelFrame after{app_.ui(), panels_, doc, tab, *session, pages, frame.palette, frame.pixels_per_point};
  if (pump_panel_jobs(after, std::move(thumbnails))) context.request_repaint_after(0.03);
  if (attachment) act_on_attachment(*attachment);
  // A check or a fix changes the document and the panels; it waits until they are done with.
  a11y.take_panel_action();
  // A report opens a tab of its own, so it too waits until this tab is no longer used.
  compare.take_panel_action();
  if (signature) signing.act_on_panel(std::move(*signature));
}

void PanelsFrameArea::run_thumbnail_page_action(const PageActionRequest& request) {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  // The panel's selection is the organizer's, so its handlers act on the pages picked here and
  // the panel shows what they leave selected (the pasted pages, none after a cut).
  neighbours_.organizer.tab(tab->document_id).pending_page_action = request;
  neighbours_.organizer.apply_requests();
}

void PanelsFrameArea::apply_bookmark_action(const BookmarkAction& action) {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  if (const auto* start = std::get_if<bookmark_action::StartRename>(&action)) {
    const render::OutlineItem* item = session ? outline_item(session->inspection.outline, start->path) : nullptr;
    panels_.bookmark_rename = BookmarkRenameState{start->path, item ? item->title : std::string()};
    return;
  }
  if (session == nullptr) return;
  const auto& outline = session->inspection.outline;
  const auto edit = bookmark_edit(action, outline.size(), tab->current_page);
  if (!edit) return;
  const std::uint64_t revision = session->revision;
  app_.apply_edit(*edit);
  session = app_.engine().find(tab->document_id);
  if (std::holds_alternative<bookmark_action::New>(action) && session != nullptr && session->revision != revision) {
    // The new item is the last of the top level; its title is edited at once. Only once the
    // engine took the new item: a refused one leaves nothing whose title could be typed.
    panels_.bookmark_rename = BookmarkRenameState{{session->inspection.outline.size() - 1}, "Untitled"};
    panels_.side_panel = SidePanel::Bookmarks;
  }
}

}  // namespace quirelet::gui
