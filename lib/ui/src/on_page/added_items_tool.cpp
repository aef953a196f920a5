// The Add Text tool on the pages: a click on an empty spot opens a text box there, the items the
// program added are selected with a click, moved by a drag and resized from a corner (pictures
// keep their proportions), and a double click on a text item opens it for typing again.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "on_page/added_items_logic.hpp"
#include "on_page/content_edit_area.hpp"
#include "on_page/content_edit_logic.hpp"
#include "page_view/page_tool.hpp"
#include "quirelet/ui/kit/outlines.hpp"

namespace quirelet::gui {
namespace {

constexpr ImU32 kBlue = IM_COL32(20, 115, 230, 255);
// The accent at 70 %: the toolkit blends straight colours, so the channels stay unscaled here
// (premultiplied, these are 14, 81, 161 at 179).
constexpr ImU32 kHoverBlue = IM_COL32(20, 115, 230, 179);

const content::Rect& rect_of(const edit::AddedItemContent& kind) {
  return std::visit([](const auto& item) -> const content::Rect& { return item.rect; }, kind);
}

// An added item's rectangle (display space, y up) on screen, and back.
ViewRect item_rect_on_screen(const PagePlacement& placement, const content::Rect& r) {
  const double h = placement.display.height;
  return display_rect_on_screen(
      placement, {static_cast<float>(std::min(r.x0, r.x1)), static_cast<float>(h - std::max(r.y0, r.y1)),
                  static_cast<float>(std::max(r.x0, r.x1)), static_cast<float>(h - std::min(r.y0, r.y1))});
}

content::Rect screen_rect_to_item(const PagePlacement& placement, const ViewRect& rect) {
  const auto a = screen_to_display(placement, rect.x0, rect.y0);
  const auto b = screen_to_display(placement, rect.x1, rect.y1);
  const double h = placement.display.height;
  return {std::min(a[0], b[0]), h - std::max(a[1], b[1]), std::max(a[0], b[0]), h - std::min(a[1], b[1])};
}

const std::vector<edit::AddedItem>& items_of(ContentEditing& state, const engine::DocumentSession& session) {
  if (state.items_revision == session.revision) return state.items;
  state.items_revision = session.revision;
  state.items = session.document ? edit::read_added_items(*session.document) : std::vector<edit::AddedItem>{};
  return state.items;
}

std::vector<ViewRect> item_rects(const std::vector<const edit::AddedItem*>& items, const PagePlacement& placement) {
  std::vector<ViewRect> rects;
  for (const edit::AddedItem* item : items) rects.push_back(item_rect_on_screen(placement, rect_of(item->kind)));
  return rects;
}

// A press let go of where it was made, as the toolkit tells a click from a drag.
bool released_as_click(const ImGuiIO& io) {
  return io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < io.MouseDragThreshold * io.MouseDragThreshold;
}

bool is_picture(const edit::AddedItem& item) {
  return std::holds_alternative<edit::AddedItemKind::Image>(item.kind);
}

}  // namespace

bool ContentEditArea::text_box_blocks() {
  ContentEditing& state = state_;
  if (!state.text_box) return false;
  const auto refused = state.text_box->first_unencodable_char(state.unencodable_cache);
  if (!refused) return false;
  state.text_box->focus_requested = true;
  state.text_box->show_again = true;
  app_.set_status(unencodable_char_message(*refused));
  return true;
}

bool ContentEditArea::holds_input(std::uint64_t document) const {
  const ContentEditing& state = state_;
  if (state.document_id != document) return false;
  if (state.pending) return true;
  if (state.paragraph_edit && paragraph_edit_operation(*state.paragraph_edit)) return true;
  if (!state.text_box) return false;
  if (state.text_box->first_unencodable_char(state.unencodable_cache)) return true;
  std::optional<AddedItemPlace> unused;
  return TextBoxEdit(*state.text_box).into_operation(unused, state.items).has_value();
}

bool ContentEditArea::commit_input() {
  DocumentTab* tab = app_.active_tab();
  // What is kept for another document is dropped when the page view draws next.
  if (tab == nullptr || tab->document_id != state_.document_id) return true;
  if (text_box_blocks()) {
    // The save waits for this box: it is brought into view, or nobody sees which text to fix.
    tab->go_to_page(state_.text_box->page);
    return false;
  }
  commit_paragraph_edit();
  commit_text_box();
  return apply_pending_edit();
}

void ContentEditArea::commit_text_box() {
  ContentEditing& state = state_;
  if (!state.text_box) return;
  TextBoxEdit box = *std::exchange(state.text_box, std::nullopt);
  state.text_box_had_focus = false;
  std::optional<AddedItemPlace> added;
  if (auto op = std::move(box).into_operation(added, state.items)) {
    state.pending = std::move(*op);
    if (added) state.select_once_added = added;
  }
}

void ContentEditArea::open_text_box(TextBoxEdit box) {
  state_.text_box = std::move(box);
  state_.text_box_had_focus = false;
  ++state_.text_box_opening;
}

void ContentEditArea::paint_added_items_overlays(const PageToolFrame& frame) {
  ContentEditing& state = state_;
  state.follow_document(frame.tab.document_id);
  state.follow_revision(frame.session.revision);
  state.text_box_screen.reset();
  state.shown_items.clear();
  if (!added_items_editable()) return;
  if (!content_changes_allowed(frame.tab)) {
    state.selected_item.reset();
    state.item_gesture.reset();
    return;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const auto& all = items_of(state, frame.session);
  for (const DrawnPage& page : frame.pages) {
    const PagePlacement& placement = page.second;
    if (state.text_box && state.text_box->page == page.first) {
      state.text_box_screen = item_rect_on_screen(placement, state.text_box->format.rect);
      state.text_box_right_edge = std::min(placement.rect.x1, frame.tab.view.viewport_rect.x1);
      const float zoom = placement.rect.width() / std::max(placement.display.width, 1.0F);
      state.text_box_font_pixels = std::clamp(static_cast<float>(state.text_box->format.size) * zoom, 6.0F, 64.0F);
    }
    const auto items = page_added_items(all, page.first);
    const std::vector<ViewRect> rects = item_rects(items, placement);
    for (std::size_t i = 0; i < rects.size(); ++i) {
      state.shown_items.push_back({page.first, i, rects[i]});
      if (state.text_box && state.text_box->existing && state.text_box->page == page.first &&
          state.text_box->index == i) {
        continue;
      }
      const bool selected = state.selected_item == std::pair{page.first, i};
      if (selected) {
        ViewRect r = rects[i];
        const auto& g = state.item_gesture;
        if (g && g->dragging && g->page == page.first && g->position == i) {
          r = dragged_item_rect(r, g->handle, is_picture(*items[i]), io.MousePos.x - g->press[0],
                                io.MousePos.y - g->press[1]);
        }
        const ViewRect o{r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
        ui::kit::stroke_rect(frame.list, {o.x0, o.y0}, {o.x1, o.y1}, kBlue, 1.5F, ui::kit::StrokeAt::Outside);
        for (const float x : {o.x0, o.x1}) {
          for (const float y : {o.y0, o.y1}) {
            frame.list.AddCircleFilled({x, y}, 3.5F, IM_COL32_WHITE);
            ui::kit::stroke_circle(frame.list, {x, y}, 3.5F, kBlue, 1.5F, ui::kit::StrokeAt::Centre);
          }
        }
      } else if (ViewRect{rects[i].x0 - 2, rects[i].y0 - 2, rects[i].x1 + 2, rects[i].y1 + 2}.contains(io.MousePos.x,
                                                                                                       io.MousePos.y)) {
        ui::kit::stroke_rect(frame.list, {rects[i].x0 - 1, rects[i].y0 - 1}, {rects[i].x1 + 1, rects[i].y1 + 1},
                             kHoverBlue, 1, ui::kit::StrokeAt::Outside);
      }
    }
  }
}

bool ContentEditArea::set_added_items_cursor(const DrawnPage& page, const std::vector<const edit::AddedItem*>& items,
                                             std::array<float, 2> pointer, bool add_text) const {
  const std::vector<ViewRect> rects = item_rects(items, page.second);
  const bool over = item_at(rects, pointer[0], pointer[1]).has_value();
  // Add Text off every item: a click there opens a box, whatever handle is near.
  if (add_text && !over) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    return false;
  }
  const auto& selected = state_.selected_item;
  if (selected && selected->first == page.first && selected->second < rects.size()) {
    if (const auto handle = item_handle_at(rects[selected->second], pointer[0], pointer[1])) {
      ImGui::SetMouseCursor(handle->left == handle->top ? ImGuiMouseCursor_ResizeNWSE : ImGuiMouseCursor_ResizeNESW);
      return true;
    }
  }
  if (over) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
  return over;
}

bool ContentEditArea::added_items_editable() const {
  return app_.active_tool().family == ToolFamily::AddedItems || app_.tools_page_shown("edit");
}

bool ContentEditArea::run_added_items_tool(const PageToolFrame& frame, bool add_text) {
  ContentEditing& state = state_;
  const ImGuiIO& io = ImGui::GetIO();
  const std::array<float, 2> pointer{io.MousePos.x, io.MousePos.y};
  const auto& all = items_of(state, frame.session);
  // An empty spot under Add Text: the open box is done and a new one opens here.
  const auto open_new_box = [&](const DrawnPage& page, std::array<float, 2> at_screen) {
    if (text_box_blocks()) return;
    commit_text_box();
    state.selected_item.reset();
    state.select_once_added.reset();
    const auto at = screen_to_display(page.second, at_screen[0], at_screen[1]);
    TextBoxEdit box;
    box.format = format_panel_.new_box_format;
    box.page = page.first;
    box.format.rect = new_text_box_rect(at[0], page.second.display.height - at[1], box.format.size);
    open_text_box(std::move(box));
  };
  // Delete or Backspace removes the selected item and Escape lets go of it. While its text box is
  // open the keys are the box's: the box would write the item again when it closes.
  if (state.selected_item && !state.text_box) {
    const SelectionKey key = selection_key_of_frame(app_.modal_dialog_open());
    if (key != SelectionKey::None) take_page_key(frame.tab.view);
    if (key == SelectionKey::Deselect) state.selected_item.reset();
    if (key == SelectionKey::Delete) {
      const auto [page, index] = *std::exchange(state.selected_item, std::nullopt);
      const auto items = page_added_items(all, page);
      if (index < items.size()) {
        (void)app_.apply_edit(
            engine::EditOperation::DeleteAddedItem{engine::AddedItemRef{page, items[index]->stream_id.number}});
      }
      return true;
    }
  }
  if (io.MouseClicked[0] && frame.hovered) {
    state.item_gesture.reset();
    const DrawnPage* page = frame.page_at(pointer[0], pointer[1]);
    if (page == nullptr) return add_text;
    const auto items = page_added_items(all, page->first);
    const std::vector<ViewRect> rects = item_rects(items, page->second);
    const auto hit = item_at(rects, pointer[0], pointer[1]);
    // A double click on a text item opens it for typing.
    if (io.MouseDoubleClicked[0] && hit && !is_picture(*items[*hit])) {
      if (text_box_blocks()) return true;
      commit_text_box();
      const auto& own = std::get<edit::AddedItemKind::Text>(items[*hit]->kind);
      open_text_box(TextBoxEdit{true, *hit, page->first, own.text, own, true, false});
      state.selected_item = std::pair{page->first, *hit};
      return true;
    }
    std::optional<ItemHandle> handle;
    if (state.selected_item && state.selected_item->first == page->first &&
        state.selected_item->second < rects.size()) {
      handle = item_handle_at(rects[state.selected_item->second], pointer[0], pointer[1]);
    }
    if (handle) {
      state.item_gesture = ContentEditing::ItemGesture{page->first, state.selected_item->second, handle, pointer};
      state.item_gesture->click_opens_box = add_text && !hit;
      return true;
    }
    if (hit) {
      state.selected_item = std::pair{page->first, *hit};
      state.item_gesture = ContentEditing::ItemGesture{page->first, *hit, std::nullopt, pointer};
      return true;
    }
    if (!add_text) return false;
    state.item_gesture = ContentEditing::ItemGesture{page->first, 0, std::nullopt, pointer, false, true, false};
    return true;
  }
  if (!state.item_gesture) {
    // A click on the empty page lets go of the selected item; a drag there is the edit tool's.
    if (state.selected_item && frame.hovered && released_as_click(io)) {
      const DrawnPage* page = frame.page_at(pointer[0], pointer[1]);
      if (page != nullptr) {
        const std::vector<ViewRect> rects = item_rects(page_added_items(all, page->first), page->second);
        const bool on_handle = state.selected_item->first == page->first &&
                               state.selected_item->second < rects.size() &&
                               item_handle_at(rects[state.selected_item->second], pointer[0], pointer[1]);
        if (!on_handle && !item_at(rects, pointer[0], pointer[1])) state.selected_item.reset();
      }
    }
    const DrawnPage* page = frame.page_at(pointer[0], pointer[1]);
    const bool over = page != nullptr && frame.hovered &&
                      set_added_items_cursor(*page, page_added_items(all, page->first), pointer, add_text);
    return add_text || over;
  }
  ContentEditing::ItemGesture& g = *state.item_gesture;
  if (io.MouseDown[0]) {
    if (ImGui::IsMouseDragging(ImGuiMouseButton_Left)) g.dragging = true;
    return true;
  }
  const ContentEditing::ItemGesture done = *std::exchange(state.item_gesture, std::nullopt);
  const DrawnPage* page = frame.drawn(done.page);
  // The press may move and end within one frame under load: how far the pointer went while held
  // tells a drag from a click as well.
  const bool dragged = done.dragging || !released_as_click(io);
  if (page != nullptr && !dragged && done.click_opens_box) {
    open_new_box(*page, done.press);
    return true;
  }
  if (!done.on_item) return true;
  const float dx = pointer[0] - done.press[0];
  const float dy = pointer[1] - done.press[1];
  if (page == nullptr || !dragged || std::hypot(dx, dy) < 1) return true;
  const auto items = page_added_items(all, done.page);
  if (done.position >= items.size()) return true;
  const edit::AddedItem& item = *items[done.position];
  const ViewRect before = item_rect_on_screen(page->second, rect_of(item.kind));
  content::Rect moved =
      screen_rect_to_item(page->second, dragged_item_rect(before, done.handle, is_picture(item), dx, dy));
  edit::AddedItemContent changed = item.kind;
  std::visit(
      [&](auto& own) {
        // A moved text box keeps its height, whatever the view's rotation does to the rounding.
        if (!done.handle && !is_picture(item)) moved.y0 = moved.y1 - std::abs(own.rect.y1 - own.rect.y0);
        own.rect = moved;
      },
      changed);
  state.pending = engine::EditOperation::EditAddedItem{std::move(changed), {done.page, item.stream_id.number}};
  return true;
}

}  // namespace quirelet::gui
