// The placing tools on the page: a click places the armed stamp, a drag crops a page, and the
// link tool outlines the links, selects them, opens their properties and draws new ones. The
// pointer only leaves requests; the edit and the link dialog follow after the page view's frame.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "comments/comment_tool_logic.hpp"
#include "dialogs/link_dialog_state.hpp"
#include "on_page/place_area.hpp"
#include "quirelet/engine/engine_clock.hpp"
#include "quirelet/ui/kit/outlines.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using engine::CommandEnablement;
using engine::EditOperation;
using ui::shell::CursorShape;

// The minimum sizes are in screen units, tested before conversion: at zoom 2 a band 4 wide covers
// only 2 units of the page and still counts.
constexpr float kMinCropSize = 4;
constexpr float kMinLinkSize = 4;
// Widens the target on each side, so a link drawn 10 wide can be hit across 14.
constexpr float kLinkSlack = 2;
constexpr ImU32 kBlue = IM_COL32(20, 115, 230, 255);

ImU32 blue(int alpha) {
  return IM_COL32(20, 115, 230, alpha);
}

// The pointer of this frame, or none when it is off the window.
std::optional<std::array<float, 2>> pointer() {
  if (!ImGui::IsMousePosValid()) return std::nullopt;
  const ImVec2 p = ImGui::GetIO().MousePos;
  return std::array<float, 2>{p.x, p.y};
}

bool clicked_without_drag() {
  const ImGuiIO& io = ImGui::GetIO();
  // The toolkit keeps the farthest distance from the press, so moving away and back is no click.
  // Both sides are squared, which saves a root: with a threshold of 6, a farthest move of 5 gives
  // 25 < 36 and is a click, one of 8 gives 64 and is not.
  return io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < io.MouseDragThreshold * io.MouseDragThreshold;
}

}  // namespace

bool PlaceArea::permitted(CommandEnablement kind) const {
  const DocumentTab* tab = app_.active_tab();
  return app_.enablement_allowed(kind, tab != nullptr ? std::optional(tab->document_id) : std::nullopt);
}

// Besides reading the links, this brings the selection of the session's document in, so it has to
// run before state_.selected_link is used for that session. The returned reference is to the
// shared list, which the next call may replace.
const std::vector<annot::LinkInfo>& PlaceArea::links(const engine::DocumentSession& session) {
  if (state_.selection_document != session.id) {
    if (state_.selection_document && state_.selected_link) {
      // The selection of the document being left is parked under its id, and the one parked for
      // the new document is taken out again below. Each tab thus finds its own selected link on
      // return.
      state_.other_selections[*state_.selection_document] = *state_.selected_link;
    }
    state_.selected_link.reset();
    if (const auto kept = state_.other_selections.find(session.id); kept != state_.other_selections.end()) {
      state_.selected_link = kept->second;
      state_.other_selections.erase(kept);
    }
    state_.selection_document = session.id;
    // A click or drag begun in one document must not be completed in another.
    state_.last_click.reset();
    state_.link_drag.reset();
  }
  const std::pair<std::uint64_t, std::uint64_t> of{session.id, session.revision};
  // The list is keyed by document and revision: frames without an edit reuse it, while a new
  // revision or another document reads it again.
  if (state_.links_of != of) {
    state_.links = session.document ? annot::list_links(*session.document) : std::vector<annot::LinkInfo>{};
    state_.links_of = of;
    // A selection of another revision may name a link that is gone.
    if (state_.selected_link && std::ranges::none_of(state_.links, [&](const annot::LinkInfo& l) {
          return LinkRef{l.page, l.index} == *state_.selected_link;
        })) {
      state_.selected_link.reset();
    }
  }
  return state_.links;
}

void PlaceArea::arm_stamp(std::uint8_t index) {
  // The index is kept twice: run_stamp_tool stamps from the active tool's kind, while report()
  // reads this copy, which outlasts the tool being put down.
  state_.stamp = index;
  app_.set_active_tool({ToolFamily::Stamp, index}, stamp_tool_id(index));
}

bool PlaceArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "comment.stamp") {
    // The page's own hint says what to do; a stamp is armed only once one is chosen there.
    app_.show_tools_page("stamp");
  } else if (id == "edit.link") {
    // Choosing a tool again keeps it: the command is also reached from the palette and menus,
    // where nothing shows that a second choice would put the tool down.
    app_.set_active_tool({ToolFamily::Link, kLinkKind}, "edit.link");
    app_.set_status(std::string(ui::tr("Drag a rectangle to create a link; double-click a link to edit it")));
  } else if (id == "page.crop") {
    app_.set_active_tool({ToolFamily::Crop, kCropKind}, "page.crop");
    app_.set_status(
        std::string(ui::tr("Drag a rectangle on a page to crop it; double-click a page for Set Page Boxes")));
  } else {
    return false;
  }
  return true;
}

// True means that the family belongs to this area, even when the tool itself did nothing for lack
// of permission.
bool PlaceArea::run_tool(const PageToolFrame& frame) {
  switch (app_.active_tool().family) {
    case ToolFamily::Stamp: run_stamp_tool(frame); return true;
    case ToolFamily::Crop: run_crop_tool(frame); return true;
    case ToolFamily::Link: run_link_tool(frame); return true;
    default: return false;
  }
}

void PlaceArea::run_stamp_tool(const PageToolFrame& frame) {
  if (!permitted(CommandEnablement::Commenting)) return;
  const auto at = pointer();
  const DrawnPage* page = at && frame.hovered ? frame.page_at((*at)[0], (*at)[1]) : nullptr;
  if (page == nullptr) return;
  app_.ui().context().set_cursor(CursorShape::Crosshair);
  // Waits for the release, so pressing and dragging across the page places no stamp.
  if (!clicked_without_drag()) return;
  const std::uint8_t index = std::min<std::uint8_t>(app_.active_tool().kind, kStandardStampCount - 1);
  const engine::PdfRect rect = standard_stamp_rect(page->second, frame.info(page->first), index, (*at)[0], (*at)[1]);
  annot::Stamp stamp{index, {rect.x0, rect.y0}, {rect.x1, rect.y1}, std::nullopt};
  const std::string author = app_.comment_tool_settings().author_name;
  // Dynamic stamps carry a line with author and time, made at the click and not when the stamp was
  // armed.
  if (index >= kFirstDynamicStamp) stamp.by_line = engine::stamp_time_text(app_.engine(), author);
  // Only stored here; draw() applies it after the page view's frame.
  state_.pending = default_comment_operation(page->first, std::move(stamp), {}, author);
  // One stamp per choice: a second click selects rather than stamping again.
  app_.set_active_tool({}, {});
}

void PlaceArea::run_crop_tool(const PageToolFrame& frame) {
  const ImGuiIO& io = ImGui::GetIO();
  const bool allowed = permitted(CommandEnablement::PageEditing);
  const auto at = pointer();
  const DrawnPage* under = at && frame.hovered ? frame.page_at((*at)[0], (*at)[1]) : nullptr;
  // The cursor is set before the permission check returns, so a reader without the right to crop
  // sees why nothing happens.
  if (under != nullptr) app_.ui().context().set_cursor(allowed ? CursorShape::Crosshair : CursorShape::NotAllowed);
  if (!allowed) return;
  // Tested before the single click, because the toolkit reports the second press as a click too,
  // which would start a new drag under the dialog.
  if (under != nullptr && io.MouseDoubleClicked[0]) {
    state_.crop_drag.reset();
    // The dialog works on the current page, so the page under the pointer has to become that
    // first.
    frame.tab.current_page = under->first;
    dialogs_.open_page_boxes_for_current_page();
    return;
  }
  if (io.MouseClicked[0] && under != nullptr) {
    state_.crop_drag = PageDrag{under->first, {io.MouseClickedPos[0].x, io.MouseClickedPos[0].y}};
  }
  // Without a pointer position the drag waits for it to come back.
  if (!state_.crop_drag || !io.MouseReleased[0] || !at) return;
  // Taking the drag out first ends it on each path below. When the page is no longer drawn or the
  // band is too small, nothing is cropped and the tool stays chosen for another try.
  const PageDrag drag = *std::exchange(state_.crop_drag, std::nullopt);
  const DrawnPage* page = frame.drawn(drag.page);
  if (page == nullptr) return;
  // The release may be off the page; the band is cut to the page, so the crop box can't reach
  // beyond it.
  const ViewRect band = clamped_drag_rect(page->second.rect, drag.start, *at);
  const auto box = crop_box_of_band(page->second, frame.session.inspection.pages, page->first, band, kMinCropSize);
  if (!box) return;
  state_.pending = EditOperation{
      EditOperation::SetPageBoxes{organize::BoxChange::Rectangle{box->x0, box->y0, box->x1, box->y1}, {drag.page}, 1}};
  // Each crop takes one drag: a second drag would crop the page again.
  app_.set_active_tool({}, {});
}

// The screen boxes of one drawn page's links, with their positions in /Annots.
std::vector<std::pair<std::uint64_t, ViewRect>> PlaceArea::link_boxes(const PageToolFrame& frame,
                                                                      const DrawnPage& page) {
  std::vector<std::pair<std::uint64_t, ViewRect>> boxes;
  for (const annot::LinkInfo& link : links(frame.session)) {
    if (link.page != page.first) continue;
    const render::Rect4 r{static_cast<float>(link.rect[0]), static_cast<float>(link.rect[1]),
                          static_cast<float>(link.rect[2]), static_cast<float>(link.rect[3])};
    // The link's own index travels with its box, because leaving out other pages shifts positions:
    // if links 0 and 1 are on other pages, link 2 comes first here.
    boxes.emplace_back(link.index, frame.rect_to_view(page, r));
  }
  return boxes;
}

// Works in a fixed order: keys on the selected link, then a drag in progress, then the pointer
// over a page. Each stage that acts returns, so one frame doesn't both finish a drag and select a
// link.
void PlaceArea::run_link_tool(const PageToolFrame& frame) {
  if (!permitted(CommandEnablement::ContentEditing)) return;
  // Brings this tab's own selection in before a key acts on it.
  (void)links(frame.session);
  const ImGuiIO& io = ImGui::GetIO();
  const auto at = pointer();
  if (state_.selected_link) {
    // An open modal dialog is passed along so that its keys can be told from those meant for the
    // selected link.
    const SelectionKey key = selection_key_of_frame(app_.modal_dialog_open());
    if (key != SelectionKey::None) take_page_key(frame.tab.view);
    if (key == SelectionKey::Deselect) state_.selected_link.reset();
    if (key == SelectionKey::Delete) {
      // The request copies page and index before the selection is cleared on the next step; the
      // other order would read an empty optional.
      state_.pending =
          EditOperation{EditOperation::DeleteLink{state_.selected_link->page, state_.selected_link->index}};
      state_.selected_link.reset();
      return;
    }
  }
  if (state_.link_drag) {
    const DrawnPage* page = frame.drawn(state_.link_drag->page);
    // The drag goes on while the button is held. It also ends when the button is up without a
    // release seen in this frame, so a missed release can't leave it hanging.
    if (!io.MouseReleased[0] && io.MouseDown[0]) return;
    const PageDrag drag = *std::exchange(state_.link_drag, std::nullopt);
    if (page == nullptr) return;
    // Without a pointer position the band shrinks to the start point, falls under the minimum size
    // and creates no link.
    const ViewRect band = clamped_drag_rect(page->second.rect, drag.start, at.value_or(drag.start));
    if (const auto rect = drag_to_page_rect(page->second, frame.info(page->first), band, kMinLinkSize)) {
      // A finished drag changes nothing in the document yet; draw() opens the link dialog with
      // this rectangle.
      state_.new_link = std::pair{drag.page, *rect};
    }
    return;
  }
  const DrawnPage* page = at && frame.hovered ? frame.page_at((*at)[0], (*at)[1]) : nullptr;
  if (page == nullptr) return;
  const auto boxes = link_boxes(frame, *page);
  std::vector<ViewRect> rects;
  // Kept parallel to `boxes`, so the position box_at returns is valid in both.
  for (const auto& [index, box] : boxes) rects.push_back(box);
  const auto hit = box_at(rects, (*at)[0], (*at)[1], kLinkSlack);
  app_.ui().context().set_cursor(hit ? CursorShape::PointingHand : CursorShape::Crosshair);
  // A plain click shows on release, the toolkit's double click already on the second press, so
  // both events are needed.
  if (clicked_without_drag() || io.MouseDoubleClicked[0]) {
    const std::optional<std::uint64_t> link = hit ? std::optional(boxes[*hit].first) : std::nullopt;
    const LinkClickOutcome outcome =
        resolve_link_click(state_.last_click, frame.now, page->first, link, io.MouseDoubleClicked[0]);
    state_.last_click = outcome.last;
    // Beside the links the outcome has no selection, so such a click also lets go of the selected
    // link.
    state_.selected_link = outcome.selected ? std::optional(LinkRef{page->first, *outcome.selected}) : std::nullopt;
    if (outcome.open_properties && outcome.selected)
      state_.properties_request = LinkRef{page->first, *outcome.selected};
    return;
  }
  if (ImGui::IsMouseDragging(0)) {
    const ImVec2 origin = io.MouseClickedPos[0];
    // The drag starts at the press, not where the threshold was crossed, so the rectangle keeps
    // its first corner. A press outside the page now under the pointer starts none. One on an
    // existing link does, as `hit` isn't consulted.
    if (page->second.rect.contains(origin.x, origin.y)) state_.link_drag = PageDrag{page->first, {origin.x, origin.y}};
  }
}

void PlaceArea::paint_crop_band(const PageToolFrame& frame) {
  ImDrawList& list = frame.list;
  const auto at = pointer();
  if (app_.active_tool().family == ToolFamily::Crop && state_.crop_drag && at && ImGui::GetIO().MouseDown[0]) {
    if (const DrawnPage* page = frame.drawn(state_.crop_drag->page)) {
      const ViewRect& r = page->second.rect;
      const ViewRect band = clamped_drag_rect(r, state_.crop_drag->start, *at);
      const ImU32 shade = IM_COL32(0, 0, 0, 70);
      // Four strips darken what the crop removes. The side strips cover only the band's height, so
      // no two overlap and the shade stays even: with a page from 0 to 100 and a band from 20 to
      // 60, they cover 0 to 20, 60 to 100, and the sides 20 to 60.
      list.AddRectFilled({r.x0, r.y0}, {r.x1, band.y0}, shade);
      list.AddRectFilled({r.x0, band.y1}, {r.x1, r.y1}, shade);
      list.AddRectFilled({r.x0, band.y0}, {band.x0, band.y1}, shade);
      list.AddRectFilled({band.x1, band.y0}, {r.x1, band.y1}, shade);
      ui::kit::stroke_rect(list, {band.x0, band.y0}, {band.x1, band.y1}, kBlue, 1, ui::kit::StrokeAt::Centre);
    }
  }
}

void PlaceArea::paint_link_outlines(const PageToolFrame& frame) {
  ImDrawList& list = frame.list;
  const auto at = pointer();
  if (app_.active_tool().family != ToolFamily::Link) return;
  // Called before the selection is compared below, since it may swap in or drop
  // state_.selected_link.
  const std::vector<annot::LinkInfo>& listed = links(frame.session);
  for (const annot::LinkInfo& link : listed) {
    const DrawnPage* page = frame.drawn(link.page);
    if (page == nullptr) continue;
    const render::Rect4 r{static_cast<float>(link.rect[0]), static_cast<float>(link.rect[1]),
                          static_cast<float>(link.rect[2]), static_cast<float>(link.rect[3])};
    const ViewRect box = frame.rect_to_view(*page, r);
    const bool selected = state_.selected_link == LinkRef{link.page, link.index};
    // The selected link gets full colour and double width; the others have alpha 153 of 255, which
    // is 60 percent. Strokes lie outside the box and leave the link's content uncovered.
    ui::kit::stroke_rect(list, {box.x0, box.y0}, {box.x1, box.y1}, selected ? kBlue : blue(153), selected ? 2.0F : 1.0F,
                         ui::kit::StrokeAt::Outside);
  }
  if (state_.link_drag && at) {
    if (frame.drawn(state_.link_drag->page) != nullptr) {
      // The band follows the pointer past the page edge; only the link it leaves is cut to the page.
      const auto [sx, sy] = state_.link_drag->start;
      const ViewRect band{std::min(sx, (*at)[0]), std::min(sy, (*at)[1]), std::max(sx, (*at)[0]),
                          std::max(sy, (*at)[1])};
      list.AddRectFilled({band.x0, band.y0}, {band.x1, band.y1}, blue(20));
      ui::kit::stroke_rect(list, {band.x0, band.y0}, {band.x1, band.y1}, kBlue, 1, ui::kit::StrokeAt::Inside);
    }
  }
}

void PlaceArea::draw() {
  if (state_.pending) {
    const EditOperation operation = std::move(*state_.pending);
    // Cleared before the edit is applied, so an edit that fails is not tried again on each frame.
    state_.pending.reset();
    (void)app_.apply_edit(operation);
  }
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) {
    // Requests are dropped without a document, or a dialog could come up later over a different
    // one.
    state_.new_link.reset();
    state_.properties_request.reset();
    return;
  }
  // New and existing links alike are set in the one link dialog of the dialog host.
  if (state_.new_link) {
    // A new link goes first; a properties request waiting beside it is kept for a later frame. `r`
    // refers into state_.new_link, so the reset has to follow the call.
    const engine::PdfRect& r = state_.new_link->second;
    (void)dialogs_.open_link_dialog(state_.new_link->first, std::array<double, 4>{r.x0, r.y0, r.x1, r.y1}, false, 0);
    state_.new_link.reset();
  } else if (state_.properties_request) {
    (void)dialogs_.open_link_dialog(state_.properties_request->page, std::nullopt, true,
                                    state_.properties_request->index);
    state_.properties_request.reset();
  }
}

// Gives page numbers from 1 where the state counts from 0, so page 0 is reported as 1; link
// indexes stay as they are. Without a selection or an open dialog the entries remain null instead
// of missing.
nlohmann::json PlaceArea::report() const {
  nlohmann::json report{{"stamp", stamp_tool_id(state_.stamp)},
                        {"selected_link", nullptr},
                        {"link_dialog", nullptr},
                        {"dragging", state_.crop_drag.has_value() || state_.link_drag.has_value()}};
  if (state_.selected_link) {
    report["selected_link"] = {{"page", state_.selected_link->page + 1}, {"index", state_.selected_link->index}};
  }
  if (const LinkDialogState* shown = dialogs_.shown_link_dialog()) {
    const LinkDialogState& d = *shown;
    report["link_dialog"] = {{"mode", d.mode == LinkDialogMode::Create ? "new" : "existing"},
                             {"page", d.page + 1},
                             {"rect", d.rect},
                             {"web_action", d.open_web_page},
                             {"web_address", d.address},
                             {"target_page", d.target_page}};
  }
  return report;
}

}  // namespace quirelet::gui
