// The edit tool on the pages: the page's own images and paragraphs are outlined; an image is
// selected with a click, moved by a drag, resized from a corner and deleted with Delete; a
// paragraph is moved by a drag, made wider or narrower by its side grips and opened in the
// paragraph editor with a click. Every change waits in one slot and is applied after the frame.
#include <imgui.h>

#include <algorithm>

#include "on_page/content_edit_area.hpp"
#include "quirelet/ui/kit/outlines.hpp"

namespace quirelet::gui {
namespace {

constexpr ImU32 kBlue = IM_COL32(20, 115, 230, 255);
constexpr ImU32 kBlueFaint = IM_COL32(20, 115, 230, 89);
constexpr ImU32 kBlueHover = IM_COL32(20, 115, 230, 179);
constexpr ImU32 kBlueFill = IM_COL32(20, 115, 230, 10);
constexpr ImU32 kBlueHalo = IM_COL32(20, 115, 230, 20);

// A stroke that lies outside the rectangle.
void outline_outside(ImDrawList& list, const ViewRect& r, ImU32 colour, float width, float rounding = 0) {
  ui::kit::stroke_rect(list, {r.x0, r.y0}, {r.x1, r.y1}, colour, width, ui::kit::StrokeAt::Outside, rounding);
}

void paint_handle(ImDrawList& list, float x, float y) {
  list.AddRectFilled({x - 4, y - 4}, {x + 4, y + 4}, IM_COL32_WHITE);
  ui::kit::stroke_rect(list, {x - 4, y - 4}, {x + 4, y + 4}, kBlue, 1, ui::kit::StrokeAt::Centre);
}

void paint_grips(ImDrawList& list, const ViewRect& box) {
  const float height = std::clamp(box.height() / 2, 14.0F, 28.0F);
  const float middle = (box.y0 + box.y1) / 2;
  for (const float edge : {box.x0, box.x1}) {
    const ImVec2 a{edge - 3.5F, middle - height / 2};
    const ImVec2 b{edge + 3.5F, middle + height / 2};
    list.AddRectFilled(a, b, IM_COL32_WHITE, 2);
    ui::kit::stroke_rect(list, a, b, kBlue, 1, ui::kit::StrokeAt::Centre, 2);
  }
}

// The page's lists for the session's current revision, copied out for the frame: listed again
// only after a change, and a copy of what was listed is kept with the revision.
PageContentLists lists_of(ContentEditing& state, const engine::DocumentSession& session, std::uint64_t page) {
  PageContentLists& entry = state.pages[page];
  if (entry.revision != session.revision) {
    PageContentLists listed{session.revision, {}, {}};
    if (session.document) {
      listed.paragraphs = session.page_paragraphs(page);
      if (auto images = edit::list_page_images(*session.document, page)) listed.images = std::move(*images);
    }
    entry = PageContentLists{listed.revision, clone_paragraph_list(listed.paragraphs),
                             clone_image_placement_list(listed.images)};
    return listed;
  }
  return PageContentLists{entry.revision, clone_paragraph_list(entry.paragraphs),
                          clone_image_placement_list(entry.images)};
}

std::vector<ViewRect> image_rects(const PageToolFrame& frame, const DrawnPage& page, const PageContentLists& lists) {
  std::vector<ViewRect> rects;
  for (const edit::ImagePlacement& image : lists.images) {
    const content::Rect& b = image.bounds;
    rects.push_back(frame.rect_to_view(page, {static_cast<float>(b.x0), static_cast<float>(b.y0),
                                              static_cast<float>(b.x1), static_cast<float>(b.y1)}));
  }
  return rects;
}

std::vector<ViewRect> paragraph_boxes(const PageToolFrame& frame, const DrawnPage& page,
                                      const PageContentLists& lists) {
  std::vector<ViewRect> boxes;
  for (const edit::TextParagraph& paragraph : lists.paragraphs) {
    const auto& b = paragraph.bbox;
    boxes.push_back(grown(frame.rect_to_view(page, {static_cast<float>(b[0]), static_cast<float>(b[1]),
                                                    static_cast<float>(b[2]), static_cast<float>(b[3])}),
                          2));
  }
  return boxes;
}

bool upright(const PageToolFrame& frame, const DrawnPage& page) {
  return (frame.info(page.first).rotation + page.second.rotation) % 180 == 0;
}

// The rectangle the gesture shows with the pointer at `pointer`.
ViewRect gesture_preview(const ContentGesture& gesture, const ViewRect& start, std::array<float, 2> pointer) {
  const float dx = pointer[0] - gesture.press[0];
  const float dy = pointer[1] - gesture.press[1];
  switch (gesture.grab) {
    case ContentGrab::ImageMove: return {start.x0 + dx, start.y0 + dy, start.x1 + dx, start.y1 + dy};
    case ContentGrab::ImageResize: return image_resize_preview(start, gesture.anchor, pointer);
    case ContentGrab::ImageChoose: return start;
    case ContentGrab::Paragraph: break;
  }
  return paragraph_drag_preview(start, gesture.part, dx, dy);
}

// Move over the selected image, a pointing hand over another, the resize cursor over a
// paragraph's grip and the text cursor over its box.
void set_content_cursor(const PageToolFrame& frame, std::array<float, 2> pointer, ContentEditing& state) {
  const DrawnPage* page = frame.page_at(pointer[0], pointer[1]);
  if (page == nullptr || !frame.hovered) return;
  const PageContentLists& lists = lists_of(state, frame.session, page->first);
  if (const auto image = image_hit_test(image_rects(frame, *page, lists), pointer[0], pointer[1])) {
    const bool selected =
        state.selected_image && state.selected_image->page == page->first && state.selected_image->index == *image;
    ImGui::SetMouseCursor(selected ? ImGuiMouseCursor_ResizeAll : ImGuiMouseCursor_Hand);
    return;
  }
  const bool editing_here = state.paragraph_edit && state.paragraph_edit->page == page->first;
  const auto hit = hit_test_boxes(paragraph_boxes(frame, *page, lists), pointer[0], pointer[1], upright(frame, *page));
  if (!hit) return;
  ImGui::SetMouseCursor(hit->part != BoxHit::Body && !editing_here ? ImGuiMouseCursor_ResizeEW
                                                                   : ImGuiMouseCursor_TextInput);
}

}  // namespace

void ContentEditArea::paint_edit_overlays(const PageToolFrame& frame) {
  ContentEditing& state = state_;
  state.follow_document(frame.tab.document_id);
  state.follow_revision(frame.session.revision);
  state.editor_box.reset();
  state.shown_images.clear();
  state.shown_paragraphs.clear();
  if (app_.active_tool().family != ToolFamily::EditContent) return;
  if (!content_changes_allowed(frame.tab)) {
    state.selected_image.reset();
    state.image_menu_target.reset();
    state.gesture.reset();
    state.paragraph_edit.reset();
    return;
  }
  const ImGuiIO& io = ImGui::GetIO();
  for (const DrawnPage& page : frame.pages) {
    const PageContentLists& lists = lists_of(state, frame.session, page.first);
    const std::vector<ViewRect> images = image_rects(frame, page, lists);
    const std::vector<ViewRect> boxes = paragraph_boxes(frame, page, lists);
    const bool editing_here = state.paragraph_edit && state.paragraph_edit->page == page.first;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      state.shown_paragraphs.push_back({page.first, i, boxes[i]});
      if (editing_here && state.paragraph_edit->paragraph == i) {
        frame.list.AddRectFilled({boxes[i].x0 - 1, boxes[i].y0 - 1}, {boxes[i].x1 + 1, boxes[i].y1 + 1}, kBlueHalo, 2);
        outline_outside(frame.list, boxes[i], kBlue, 1.5F, 2);
        const ViewRect editor = grown(frame.rect_to_view(page, state.paragraph_edit->bounds), 2);
        state.editor_box = editor;
        const edit::TextParagraph& p = lists.paragraphs[i];
        state.editor_font_pixels =
            paragraph_editor_font_pixels(state.paragraph_edit->format.size, editor.width(), p.bbox[2] - p.bbox[0]);
        state.editor_max_width = paragraph_editor_max_width(
            editor, state.paragraph_edit->fixed_width, std::min(page.second.rect.x1, frame.tab.view.viewport_rect.x1));
        continue;
      }
      outline_outside(frame.list, boxes[i], kBlueFaint, 0.75F, 2);
    }
    // Every picture is outlined, then outlined again by its state: an idle one a second time in
    // the faint blue, which makes it stand out more than a paragraph's single outline; the one on
    // top under the pointer gets the hover outline once more, and the chosen one its frame and
    // handles over all the others.
    const auto selected_here = [&]() -> std::optional<std::size_t> {
      if (!state.selected_image || state.selected_image->page != page.first) return std::nullopt;
      if (state.selected_image->index >= images.size()) return std::nullopt;
      return state.selected_image->index;
    }();
    const bool pointer_here = frame.hovered && page.second.rect.contains(io.MousePos.x, io.MousePos.y);
    std::optional<std::size_t> on_top;
    if (pointer_here) on_top = image_hit_test(images, io.MousePos.x, io.MousePos.y);
    for (std::size_t i = 0; i < images.size(); ++i) {
      state.shown_images.push_back({page.first, i, images[i]});
      outline_outside(frame.list, images[i], kBlueFaint, 0.75F);
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
      if (selected_here == i) {
        frame.list.AddRectFilled({images[i].x0, images[i].y0}, {images[i].x1, images[i].y1}, kBlueFill);
        outline_outside(frame.list, images[i], kBlue, 1.5F);
      } else if (images[i].contains(io.MousePos.x, io.MousePos.y)) {
        outline_outside(frame.list, images[i], kBlueHover, 1.5F);
      } else {
        outline_outside(frame.list, images[i], kBlueFaint, 0.75F);
      }
    }
    if (on_top && !(selected_here && *selected_here == *on_top)) {
      outline_outside(frame.list, images[*on_top], kBlueHover, 1.5F);
    }
    if (selected_here) {
      const ViewRect& chosen = images[*selected_here];
      outline_outside(frame.list, chosen, kBlue, 1.5F);
      for (const float x : {chosen.x0, chosen.x1}) {
        for (const float y : {chosen.y0, chosen.y1}) paint_handle(frame.list, x, y);
      }
    }
    // The rectangle a drag in progress would leave.
    if (state.gesture && state.gesture->dragging && state.gesture->page == page.first &&
        state.gesture->grab != ContentGrab::ImageChoose) {
      const ContentGesture& g = *state.gesture;
      const std::vector<ViewRect>& rects = g.grab == ContentGrab::Paragraph ? boxes : images;
      if (g.index < rects.size()) {
        const ViewRect preview = gesture_preview(g, rects[g.index], {io.MousePos.x, io.MousePos.y});
        if (g.grab == ContentGrab::Paragraph) {
          outline_outside(frame.list, preview, kBlue, 1.5F, 2);
          if (g.part != BoxHit::Body) paint_grips(frame.list, preview);
        } else {
          ui::kit::stroke_rect(frame.list, {preview.x0, preview.y0}, {preview.x1, preview.y1}, kBlue, 1,
                               ui::kit::StrokeAt::Centre);
        }
      }
    } else if (frame.hovered && page.second.rect.contains(io.MousePos.x, io.MousePos.y) &&
               !image_hit_test(images, io.MousePos.x, io.MousePos.y)) {
      // While a paragraph is open here the others still answer the pointer, since a click
      // opens the editor on them; only their grips are gone, as no drag starts then.
      const bool grips = !editing_here && upright(frame, page);
      if (const auto hit = hit_test_boxes(boxes, io.MousePos.x, io.MousePos.y, grips)) {
        if (!editing_here || state.paragraph_edit->paragraph != hit->index) {
          outline_outside(frame.list, boxes[hit->index], kBlue, 1.5F, 2);
        }
        if (grips) paint_grips(frame.list, boxes[hit->index]);
      }
    }
  }
}

bool ContentEditArea::run_edit_tool(const PageToolFrame& frame) {
  ContentEditing& state = state_;
  const ImGuiIO& io = ImGui::GetIO();
  const std::array<float, 2> pointer{io.MousePos.x, io.MousePos.y};
  // Delete or Backspace removes the selected image unless a text field has the keys.
  if (state.selected_image && !io.WantTextInput &&
      (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), false) ||
       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), false))) {
    take_page_key(frame.tab.view);
    const ImageSelection chosen = *std::exchange(state.selected_image, std::nullopt);
    state.pending = engine::EditOperation::ImageOperation{{engine::ImageAction::Delete{}}, chosen.page, chosen.index};
    return true;
  }
  // A click of the other button on an image selects it and opens the image menu.
  if (io.MouseClicked[1] && frame.hovered && !state.paragraph_edit) {
    if (const DrawnPage* page = frame.page_at(pointer[0], pointer[1])) {
      const PageContentLists& lists = lists_of(state, frame.session, page->first);
      if (const auto image = image_hit_test(image_rects(frame, *page, lists), pointer[0], pointer[1])) {
        state.selected_image = ImageSelection{page->first, *image};
        state.image_menu_request = true;
        state.image_menu_target = state.selected_image;
      }
    }
  }
  if (io.MouseClicked[0] && frame.hovered) {
    state.gesture.reset();
    const DrawnPage* page = frame.page_at(pointer[0], pointer[1]);
    // A press on the pages ends the open edit, keeping what was typed; a click on a paragraph
    // then opens the editor on that one, as it would with no editor open.
    commit_paragraph_edit();
    if (page == nullptr) return true;
    const PageContentLists& lists = lists_of(state, frame.session, page->first);
    const std::vector<ViewRect> images = image_rects(frame, *page, lists);
    ContentGesture gesture;
    gesture.page = page->first;
    gesture.press = pointer;
    if (state.selected_image && state.selected_image->page == page->first &&
        state.selected_image->index < images.size()) {
      if (const auto corner = image_corner_hit(images[state.selected_image->index], pointer[0], pointer[1])) {
        gesture.grab = ContentGrab::ImageResize;
        gesture.index = state.selected_image->index;
        gesture.anchor = corner->anchor;
        state.gesture = gesture;
        return true;
      }
    }
    if (const auto image = image_hit_test(images, pointer[0], pointer[1])) {
      // Only the chosen image moves: another one is chosen by a click, so a drag that starts on
      // it (a slip of the hand) neither moves it nor changes the choice.
      const bool chosen =
          state.selected_image && state.selected_image->page == page->first && state.selected_image->index == *image;
      gesture.grab = chosen ? ContentGrab::ImageMove : ContentGrab::ImageChoose;
      gesture.index = *image;
      state.gesture = gesture;
      return true;
    }
    const std::vector<ViewRect> boxes = paragraph_boxes(frame, *page, lists);
    if (const auto hit = hit_test_boxes(boxes, pointer[0], pointer[1], upright(frame, *page))) {
      gesture.grab = ContentGrab::Paragraph;
      gesture.index = hit->index;
      gesture.part = hit->part;
      state.gesture = gesture;
      return true;
    }
    // A press beside every image keeps the chosen one: only Delete or another image's click
    // gives up the choice, so a stray press does not lose it.
    return true;
  }
  if (!state.gesture) {
    set_content_cursor(frame, pointer, state);
    return true;
  }
  ContentGesture& g = *state.gesture;
  if (io.MouseDown[0]) {
    if (ImGui::IsMouseDragging(ImGuiMouseButton_Left)) g.dragging = true;
    if (g.grab == ContentGrab::ImageChoose) return true;
    if (g.grab == ContentGrab::Paragraph && g.part == BoxHit::Body) {
      app_.ui().context().set_cursor(ui::shell::CursorShape::Grabbing);
    } else {
      ImGui::SetMouseCursor(g.grab == ContentGrab::ImageResize ? ImGuiMouseCursor_ResizeNWSE
                            : g.grab == ContentGrab::Paragraph ? ImGuiMouseCursor_ResizeEW
                                                               : ImGuiMouseCursor_ResizeAll);
    }
    return true;
  }
  // The button is up: the gesture ends as a drag or a click.
  const ContentGesture done = *std::exchange(state.gesture, std::nullopt);
  const DrawnPage* page = frame.drawn(done.page);
  if (page == nullptr) return true;
  const PageContentLists& lists = lists_of(state, frame.session, done.page);
  if (done.grab == ContentGrab::Paragraph) {
    const std::vector<ViewRect> boxes = paragraph_boxes(frame, *page, lists);
    if (done.index >= boxes.size()) return true;
    if (!done.dragging) {
      state.paragraph_edit = open_paragraph_edit(lists.paragraphs[done.index], done.page, done.index);
      ++state.paragraph_opening;
      state.editor_had_focus = false;
      return true;
    }
    const ViewRect preview = gesture_preview(done, boxes[done.index], pointer);
    const edit::TextParagraph& paragraph = lists.paragraphs[done.index];
    auto changes =
        paragraph_drag_changes(done.part, frame.view_rect_to_page(*page, boxes[done.index]),
                               frame.view_rect_to_page(*page, preview), paragraph.bbox[2] - paragraph.bbox[0]);
    if (changes) {
      state.pending = engine::EditOperation::EditParagraph{std::move(*changes), paragraph.text, done.page, done.index};
    }
    return true;
  }
  const std::vector<ViewRect> images = image_rects(frame, *page, lists);
  if (done.index >= images.size()) return true;
  if (done.grab == ContentGrab::ImageChoose) {
    if (!done.dragging) state.selected_image = ImageSelection{done.page, done.index};
    return true;
  }
  if (!done.dragging) return true;
  const ViewRect preview = gesture_preview(done, images[done.index], pointer);
  if (preview == images[done.index]) return true;
  const auto r = frame.view_rect_to_page(*page, preview);
  state.pending = engine::EditOperation::ImageOperation{
      {engine::ImageAction::Move{{r[0], r[1], r[2], r[3]}}}, done.page, done.index};
  return true;
}

}  // namespace quirelet::gui
