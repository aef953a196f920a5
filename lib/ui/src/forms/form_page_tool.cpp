// Form fields on the page: with the Select tool a click fills (check boxes and radio buttons
// toggle, text and choice fields open their editor, buttons act); in form preparation the
// widgets are outlined, selected, moved and resized, and a field tool adds a field where the
// user clicks or drags.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "banners/document_banner_host.hpp"
#include "forms/field_copies.hpp"
#include "forms/form_page_area.hpp"
#include "forms/form_page_commit.hpp"
#include "forms/form_page_logic.hpp"
#include "quirelet/sign/signature_report.hpp"
#include "quirelet/ui/kit/outlines.hpp"

namespace quirelet::gui {
namespace {

// Each frame paint draws the fields of the drawn pages, and run_tool hands the pointer either to
// filling or to form layout. Both read the same FormPageDocument and turn its widgets into screen
// rectangles through placed_widgets, so what is drawn and what is hit agree. In layout a press is
// stored first, becomes a drag once it has moved 3 points and turns into an edit on release.
// Layout edits are not applied here: they are pushed to deferred_operations, so doc.fields keeps
// the old rectangles until those are applied. The selection is split in two, the primary widget in
// the tab's view and the extra ones in the document, and both halves have to be updated together.
constexpr float kDragThreshold = 3;
constexpr ImU32 kBlue = IM_COL32(20, 115, 230, 255);

// The toolkit takes straight alpha; the colours of the overlays are given premultiplied.
ImU32 premultiplied(int r, int g, int b, int a) {
  // Dividing by alpha undoes the premultiplication: (21, 27, 46, 48) becomes (111, 143, 244, 48),
  // since 21 × 255 / 48 is 111 in whole numbers. Alpha 0 would divide by zero and gives 0 instead,
  // and a channel larger than its alpha is capped at 255 so that it cannot spill into the
  // neighbouring byte of the packed colour.
  const auto straight = [a](int c) { return a == 0 ? 0 : std::min(255, c * 255 / a); };
  return IM_COL32(straight(r), straight(g), straight(b), a);
}

// The widgets of one drawn page with their screen rectangles, in field then widget order.
std::vector<PlacedWidget> placed_widgets(const PageToolFrame& frame, const DrawnPage& page,
                                         std::span<const forms::FormField> fields, bool with_hidden) {
  std::vector<PlacedWidget> out;
  for (const forms::FormField& field : fields) {
    for (std::size_t i = 0; i < field.widgets.size(); ++i) {
      const forms::FieldWidget& w = field.widgets[i];
      // Filling passes false for with_hidden, so a hidden widget can neither be seen nor clicked
      // there; form preparation passes true so that hidden widgets can still be laid out.
      if (w.page != page.first || (w.hidden && !with_hidden)) continue;
      const render::Rect4 rect{static_cast<float>(w.rect[0]), static_cast<float>(w.rect[1]),
                               static_cast<float>(w.rect[2]), static_cast<float>(w.rect[3])};
      // The index i is the widget's place in its field, counted before any are skipped, so the
      // reference stays valid for widget_of. The order of the list matters too: widget_at takes
      // the first hit, so where widgets overlap the earlier field gets the pointer.
      out.push_back({{field.name, i}, frame.rect_to_view(page, rect)});
    }
  }
  return out;
}

std::array<float, 2> mouse() {
  const ImVec2 p = ImGui::GetIO().MousePos;
  return {p.x, p.y};
}

float distance(std::array<float, 2> a, std::array<float, 2> b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// The rectangle of the page's user space a screen rectangle covers, corners ordered.
std::array<double, 4> page_rect(const PageToolFrame& frame, const DrawnPage& page, const ViewRect& rect) {
  // Two opposite corners are enough because page turns are quarter turns, but the turn and the
  // upward y axis can change which corner is the smaller one. On an unturned page the screen's top
  // edge y0 gives the larger page y, hence the min and max below.
  const auto a = page_point_from_view(page.second, frame.session.inspection.pages, page.first, rect.x0, rect.y0);
  const auto b = page_point_from_view(page.second, frame.session.inspection.pages, page.first, rect.x1, rect.y1);
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

// Whether the document's signature reports hold a signature in the field of this name.
bool field_is_signed(const engine::DocumentSession& session, std::string_view field) {
  const auto& reports = session.features.signatures;
  // Reports that are not there count as no signature, so the field is then treated as empty and a
  // click leads to signing.
  return reports != nullptr && std::ranges::any_of(*reports, [&](const sign::SignatureReport& report) {
           return report.is_signed && report.field_name == field;
         });
}

// A drag's current screen rectangle for the widget it moves or resizes.
ViewRect dragged_rect(const FormLayoutDrag& drag, const ViewRect& rect, std::array<float, 2> now) {
  // The shift is measured from the press, not from the last frame, so `rect` has to be the
  // widget's stored rectangle; passing one that was already shifted would add the movement twice.
  // Any kind other than Move is taken as a resize, so callers must keep NewField out.
  const float dx = now[0] - drag.start[0];
  const float dy = now[1] - drag.start[1];
  return drag.kind == FormLayoutDragKind::Move ? moved_rect(rect, dx, dy) : resized_rect(rect, drag.handle, dx, dy);
}

void paint_label(ImDrawList& list, const ViewRect& r, std::string_view name, float size, bool primary) {
  const std::string text(field_label(name));
  ImFont* font = ImGui::GetFont();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
  // The box is the text plus 3 points on the left and right and 1 above and below, which is where
  // the text offset further down comes from. It is centred on the widget and may be larger than
  // it; the clip rectangle then cuts the overhang so that labels do not cover neighbouring
  // widgets.
  const float w = extent.x + 6;
  const float h = extent.y + 2;
  const ImVec2 corner((r.x0 + r.x1 - w) / 2, (r.y0 + r.y1 - h) / 2);
  list.PushClipRect({r.x0, r.y0}, {r.x1, r.y1}, true);
  list.AddRectFilled(corner, {corner.x + w, corner.y + h}, primary ? kBlue : IM_COL32(0, 0, 0, 255), 1);
  list.AddText(font, size, {corner.x + 3, corner.y + 1}, IM_COL32_WHITE, text.c_str());
  list.PopClipRect();
}

// Every shown widget tinted, its outline inside the shape: red and 2 points thick for required
// fields so they stand out before the form is sent.
void paint_field_highlights(ImDrawList& list, const PageToolFrame& frame, const DrawnPage& page,
                            std::span<const forms::FormField> fields) {
  // Bit 2 of the PDF field flags, value 2, marks a field as required.
  constexpr std::uint32_t kRequired = 0x2;
  const ImU32 fill = premultiplied(21, 27, 46, 48);
  for (const PlacedWidget& w : placed_widgets(frame, page, fields, false)) {
    const forms::FormField* field = field_named(fields, w.ref.full_name);
    if (field == nullptr) continue;
    const bool required = (field->flags & kRequired) != 0;
    const float stroke = required ? 2.0F : 1.0F;
    const ImU32 ink = required ? IM_COL32(227, 34, 34, 255) : IM_COL32(110, 142, 245, 255);
    const ViewRect& r = w.rect;
    if (field->kind == forms::FieldKind::Radio) {
      const ImVec2 centre((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
      // Half the shorter side keeps the circle inside a widget that is not square: 20 by 12 gives
      // a radius of 6.
      const float radius = std::min(r.width(), r.height()) / 2;
      list.AddCircleFilled(centre, radius, fill);
      ui::kit::stroke_circle(list, centre, radius, ink, stroke, ui::kit::StrokeAt::Inside);
    } else {
      list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, fill, 1);
      ui::kit::stroke_rect(list, {r.x0, r.y0}, {r.x1, r.y1}, ink, stroke, ui::kit::StrokeAt::Inside, 1);
    }
  }
}

}  // namespace

bool FormPageArea::permitted(engine::CommandEnablement kind) const {
  const DocumentTab* tab = app_.active_tab();
  // With no tab open the question is asked without a document id.
  return app_.enablement_allowed(kind, tab != nullptr ? std::optional(tab->document_id) : std::nullopt);
}

// Works page by page in one of two modes: form preparation draws outlines, labels, handles and a
// running drag, otherwise the edited and hovered widgets are marked. The highlight tint goes down
// first in either mode, so the outlines lie on top of it.
void FormPageArea::paint(const PageToolFrame& frame) {
  FormPageDocument& doc = document(frame.tab, frame.session);
  const auto now = mouse();
  const bool highlight = frame.tab.banner.highlight_fields.value_or(false);
  for (const DrawnPage& page : frame.pages) {
    ImDrawList& list = frame.list;
    if (highlight) paint_field_highlights(list, frame, page, doc.fields);
    if (doc.preparing) {
      const float label = field_label_size(page.second.rect.width(), page.second.display.width);
      const auto& primary = frame.tab.view.primary_field;
      for (PlacedWidget& w : placed_widgets(frame, page, doc.fields, true)) {
        const bool is_primary = primary && *primary == w.ref;
        // The preview changes just this local copy of the rectangle; doc.fields stays as it is
        // until finish_layout_drag has queued an edit. The page is compared because the shift
        // belongs to the page on which the drag began.
        if (is_primary && doc.drag && doc.drag->kind != FormLayoutDragKind::NewField && doc.drag->page == page.first) {
          w.rect = dragged_rect(*doc.drag, w.rect, now);
        }
        const ViewRect& r = w.rect;
        list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, premultiplied(27, 52, 84, 89));
        const bool extra = std::ranges::find(doc.extra, w.ref) != doc.extra.end();
        const float thick = extra ? 2.0F : 1.0F;
        ui::kit::stroke_rect(list, {r.x0, r.y0}, {r.x1, r.y1}, extra || is_primary ? kBlue : IM_COL32(90, 90, 90, 255),
                             thick, ui::kit::StrokeAt::Inside);
        paint_label(list, r, w.ref.full_name, label, is_primary);
        if (is_primary) {
          ui::kit::stroke_rect(list, {r.x0 - 1, r.y0 - 1}, {r.x1 + 1, r.y1 + 1}, kBlue, 2, ui::kit::StrokeAt::Outside);
          // The drawn handle has a radius of 3.5 points while handle_at accepts the pointer within
          // 6, so a handle can be grabbed slightly beside its circle.
          for (const ImVec2 c : {ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y0), ImVec2(r.x0, r.y1), ImVec2(r.x1, r.y1)}) {
            list.AddCircleFilled(c, 3.5F, IM_COL32_WHITE);
            ui::kit::stroke_circle(list, c, 3.5F, kBlue, 1.5F, ui::kit::StrokeAt::Centre);
          }
        }
      }
      if (doc.drag && doc.drag->kind == FormLayoutDragKind::NewField && doc.drag->page == page.first) {
        const ViewRect& pr = page.second.rect;
        // Both points are held inside the page, so the preview stops at the page edge while the
        // pointer runs on past it.
        const ViewRect r = spanned_rect(clamped_point(doc.drag->start, pr), clamped_point(now, pr));
        list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, premultiplied(27, 52, 84, 89));
        ui::kit::stroke_rect(list, {r.x0, r.y0}, {r.x1, r.y1}, kBlue, 1, ui::kit::StrokeAt::Inside);
      }
      continue;
    }
    for (const PlacedWidget& w : placed_widgets(frame, page, doc.fields, false)) {
      const ViewRect& r = w.rect;
      if (doc.field_edit && doc.field_edit->name == w.ref.full_name && doc.field_edit->widget == w.ref.widget) {
        ui::kit::stroke_rect(list, {r.x0 - 1, r.y0 - 1}, {r.x1 + 1, r.y1 + 1}, kBlue, 2, ui::kit::StrokeAt::Outside, 2);
        continue;
      }
      const forms::FormField* field = field_named(doc.fields, w.ref.full_name);
      // Push buttons and signature fields get no hover outline although a click on them can act;
      // read-only fields get none either.
      const bool reacts = field != nullptr && (field->flags & forms::kFlagReadOnly) == 0 &&
                          field->kind != forms::FieldKind::PushButton && field->kind != forms::FieldKind::Signature;
      if (reacts && frame.hovered && r.contains(now[0], now[1])) {
        ui::kit::stroke_rect(list, {r.x0, r.y0}, {r.x1, r.y1}, premultiplied(16, 92, 184, 204), 1,
                             ui::kit::StrokeAt::Outside, 1);
      }
    }
  }
  draw_field_editor(frame, doc);
}

bool FormPageArea::run_tool(const PageToolFrame& frame) {
  FormPageDocument& doc = document(frame.tab, frame.session);
  const bool adding = app_.active_tool().family == ToolFamily::FormLayout;
  if (adding || doc.preparing) {
    // Keys come before the pointer, so Delete acts on the selection as it stood before a click in
    // this same frame. An active field tool leads to the layout pointer even when the document is
    // not in preparation.
    follow_selection_keys(frame.tab.view, doc);
    return run_layout_pointer(frame, doc, adding);
  }
  return run_fill_pointer(frame, doc);
}

void FormPageArea::follow_selection_keys(PageViewState& view, FormPageDocument& doc) {
  if (!view.primary_field) return;
  switch (selection_key_of_frame(app_.modal_dialog_open())) {
    case SelectionKey::Delete:
      // Leaving before take_page_key means that the key is not taken when the selection may not be
      // deleted.
      if (!permitted(engine::CommandEnablement::ContentEditing)) return;
      take_page_key(view);
      if (auto op = take_field_selection(view.primary_field, doc.extra))
        doc.deferred_operations.push_back(std::move(*op));
      return;
    case SelectionKey::Deselect:
      // An Escape that let go of a drag this frame keeps the selection.
      if (view.gesture_cancelled) return;
      take_page_key(view);
      view.primary_field.reset();
      doc.extra.clear();
      return;
    case SelectionKey::None: return;
  }
}

// Returns true whenever the pointer is over a widget that is shown, clicked or not and whatever
// the field allows; a refusal is handled later, in fill_click.
bool FormPageArea::run_fill_pointer(const PageToolFrame& frame, FormPageDocument& doc) {
  if (!frame.hovered) return false;
  const auto at = mouse();
  const DrawnPage* page = frame.page_at(at[0], at[1]);
  if (page == nullptr) return false;
  const std::vector<PlacedWidget> widgets = placed_widgets(frame, *page, doc.fields, false);
  const auto hit = widget_at(widgets, at[0], at[1]);
  if (!hit) return false;
  const FieldWidgetRef& ref = widgets[*hit].ref;
  const forms::FormField* field = field_named(doc.fields, ref.full_name);
  if (field == nullptr) return false;
  const bool may_fill = permitted(engine::CommandEnablement::FormFilling);
  switch (fill_cursor(*field, may_fill)) {
    case FillCursor::NotAllowed: ImGui::SetMouseCursor(ImGuiMouseCursor_NotAllowed); break;
    case FillCursor::Text: ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput); break;
    case FillCursor::Hand: ImGui::SetMouseCursor(ImGuiMouseCursor_Hand); break;
  }
  const ImGuiIO& io = ImGui::GetIO();
  // A click counts on release, and the press must have been in the same widget and less than 3
  // points away. A press 2 points right and 2 down of the release is 2.8 away and fills; one 3
  // points away does not, nor does one 1 point away in a neighbouring widget.
  const bool click = io.MouseReleased[0] &&
                     distance({io.MouseClickedPos[0].x, io.MouseClickedPos[0].y}, at) < kDragThreshold &&
                     widgets[*hit].rect.contains(io.MouseClickedPos[0].x, io.MouseClickedPos[0].y);
  if (click) act_on_fill_click(frame, doc, *field, ref);
  return true;
}

void FormPageArea::act_on_fill_click(const PageToolFrame& frame, FormPageDocument& doc, const forms::FormField& field,
                                     const FieldWidgetRef& ref) {
  // An outcome that holds none of the kinds tested below, the empty state, does nothing. `field`
  // refers into doc.fields, so it can be used just as long as that list is not rebuilt.
  const FillClick outcome = fill_click(field, ref.widget, permitted(engine::CommandEnablement::FormFilling));
  if (const auto* notice = std::get_if<FormNotice>(&outcome)) {
    app_.set_status(form_notice_text(*notice));
  } else if (std::holds_alternative<OpenFieldEditor>(outcome)) {
    // A click into the widget already being edited must leave its entry alone; going on would
    // commit it and replace it with a fresh one, losing the state of the open editor.
    if (doc.field_edit && doc.field_edit->name == ref.full_name && doc.field_edit->widget == ref.widget) return;
    // The document holds one entry at a time, so the old one has to be committed before the
    // assignment below overwrites it.
    commit_field_entry(doc);
    doc.field_edit = FieldEntry::for_field(field, ref.widget);
    frame.tab.view.primary_field = ref;
  } else if (const auto* fill = std::get_if<engine::EditOperation::FillField>(&outcome)) {
    doc.field_edit.reset();
    queue_form_edit(doc, *fill);
  } else if (const auto* press = std::get_if<FieldActionRequest>(&outcome)) {
    press_button(frame, *press);
  } else if (const auto* sign = std::get_if<SignField>(&outcome)) {
    frame.tab.view.primary_field = FieldWidgetRef{sign->name, ref.widget};
    // A field that holds a signature already is shown in the Signatures panel; only an empty
    // one leads to signing.
    if (field_is_signed(frame.session, sign->name)) {
      app_.show_signature_of_field(sign->name);
    } else {
      app_.sign_form_field(frame.tab.current_page, sign->name);
    }
  }
}

void FormPageArea::commit_field_entry(FormPageDocument& doc) {
  // The qualifier is needed: without it the name would find this member function itself and call
  // it without end.
  gui::commit_field_entry(doc);
}

// One step of press, drag and release per frame. A running drag is dealt with first and ends the
// step, then a stored press may turn into a drag, and what remains is hovering, cursors and
// clicks. Returns whether the pointer was used.
bool FormPageArea::run_layout_pointer(const PageToolFrame& frame, FormPageDocument& doc, bool adding) {
  if (!permitted(engine::CommandEnablement::ContentEditing)) return false;
  const ImGuiIO& io = ImGui::GetIO();
  const auto at = mouse();
  PageViewState& view = frame.tab.view;
  if (doc.drag) {
    // While the button is held there is nothing to compute, since paint derives the preview from
    // doc.drag and the pointer.
    if (io.MouseDown[0]) return true;
    // Copied because doc.drag is emptied before the drag is finished. If its page is no longer
    // drawn, the drag ends without an edit.
    const FormLayoutDrag drag = *doc.drag;
    doc.drag.reset();
    doc.press.reset();
    if (const DrawnPage* page = frame.drawn(drag.page)) finish_layout_drag(frame, doc, *page, drag, at, adding);
    return true;
  }
  const DrawnPage* page = frame.page_at(at[0], at[1]);
  if (doc.press && io.MouseDown[0] && distance(doc.press->second, at) >= kDragThreshold) {
    // The pair is copied out before the reset. From here on the press point decides what is
    // grabbed, not the current pointer, which is already at least 3 points further on and may have
    // left a handle. If nothing lies under the press point, the press is used up and the later
    // release neither selects nor clears.
    const auto [pressed_page, origin] = *doc.press;
    doc.press.reset();
    if (const DrawnPage* start = frame.drawn(pressed_page)) {
      if (adding) {
        doc.drag = FormLayoutDrag{FormLayoutDragKind::NewField, pressed_page, {}, origin};
        return true;
      }
      const std::vector<PlacedWidget> widgets = placed_widgets(frame, *start, doc.fields, true);
      const auto primary =
          view.primary_field
              ? std::ranges::find_if(widgets, [&](const PlacedWidget& w) { return w.ref == *view.primary_field; })
              : widgets.end();
      // Handles are tried before widget bodies because they overlap them; the other way round, a
      // press on the inner part of a corner would move the widget instead of resizing it.
      if (primary != widgets.end()) {
        if (const auto handle = handle_at(primary->rect, origin[0], origin[1])) {
          doc.drag = FormLayoutDrag{FormLayoutDragKind::Resize, pressed_page, *handle, origin};
          return true;
        }
      }
      if (const auto hit = widget_at(widgets, origin[0], origin[1])) {
        // The widget dragged becomes the primary, because paint and finish_layout_drag both look
        // up the primary to know what is moving. The extra list is kept, but those widgets do not
        // move along.
        view.primary_field = widgets[*hit].ref;
        doc.drag = FormLayoutDrag{FormLayoutDragKind::Move, pressed_page, {}, origin};
        return true;
      }
    }
  }
  if (page == nullptr || !frame.hovered) {
    // Off the page a press is kept while the button is down, so it can still grow into a drag, and
    // dropped once the button is up so that a later release cannot count as its click.
    if (!io.MouseDown[0]) doc.press.reset();
    return adding && page != nullptr;
  }
  const std::vector<PlacedWidget> widgets = placed_widgets(frame, *page, doc.fields, true);
  const auto hit = widget_at(widgets, at[0], at[1]);
  const auto primary_rect = [&]() -> std::optional<ViewRect> {
    if (!view.primary_field) return std::nullopt;
    for (const PlacedWidget& w : widgets) {
      if (w.ref == *view.primary_field) return w.rect;
    }
    return std::nullopt;
  }();
  if (adding) {
    app_.ui().context().set_cursor(ui::shell::CursorShape::Crosshair);
  } else if (const auto handle = primary_rect ? handle_at(*primary_rect, at[0], at[1]) : std::nullopt) {
    // Equal flags mean top-left (both true) or bottom-right (both false), which share one
    // diagonal; the other two corners share the opposite one.
    ImGui::SetMouseCursor(handle->left == handle->top ? ImGuiMouseCursor_ResizeNWSE : ImGuiMouseCursor_ResizeNESW);
  } else if (hit) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
  }
  bool used = adding || hit.has_value();
  // Stored on empty ground as well, since the release there has to clear the selection.
  if (io.MouseClicked[0]) doc.press = std::pair{page->first, at};
  if (!adding && io.MouseClicked[1] && hit) {
    // FormLayoutSelection is put together from the view's primary and the document's extra list,
    // changed, and written back to both; writing back just one half would leave the two out of
    // step.
    FormLayoutSelection selection{view.primary_field, doc.extra};
    selection.secondary_click(widgets[*hit].ref);
    view.primary_field = selection.primary;
    doc.extra = selection.extra;
  }
  if (!adding && io.MouseDoubleClicked[0] && hit) {
    view.primary_field = widgets[*hit].ref;
    app_.run_command("form.field.properties");
    return true;
  }
  // A press still stored at release did not become a drag, so it is a click: it places a field or
  // changes the selection.
  if (io.MouseReleased[0] && doc.press) {
    doc.press.reset();
    if (adding) {
      const auto [x, y] = page_point_from_view(page->second, frame.session.inspection.pages, page->first, at[0], at[1]);
      const auto kind = FormFieldKind(app_.active_tool().kind);
      const auto size = default_field_size(kind);
      // Page y runs upwards, so the clicked point becomes the field's top-left corner. With a size
      // of 150 by 20, a click at (100, 700) would give {100, 680, 250, 700}.
      add_field(frame, doc, page->first, {x, y - size[1], x + size[0], y});
    } else {
      FormLayoutSelection selection{view.primary_field, doc.extra};
      // Ctrl and the Super key stand in for Shift here, so any of the three toggles a widget in
      // the extra list.
      selection.click(hit ? std::optional(widgets[*hit].ref) : std::nullopt, io.KeyShift || io.KeyCtrl || io.KeySuper);
      view.primary_field = selection.primary;
      doc.extra = selection.extra;
      used = true;
    }
  }
  return used;
}

void FormPageArea::finish_layout_drag(const PageToolFrame& frame, FormPageDocument& doc, const DrawnPage& page,
                                      const FormLayoutDrag& drag, std::array<float, 2> end, bool adding) {
  if (drag.kind == FormLayoutDragKind::NewField) {
    // The field tool may have been left during the drag; there is then no kind to add and the drag
    // is dropped.
    if (!adding) return;
    const ViewRect& pr = page.second.rect;
    const ViewRect r = spanned_rect(drag.start, clamped_point(end, pr));
    // Measured on screen, not in page units. If either side is under 4 points the drag is taken as
    // a click at its start and the default size is used, so 40 by 3 does not become a sliver of a
    // field.
    if (r.width() < 4 || r.height() < 4) {
      const auto [x, y] =
          page_point_from_view(page.second, frame.session.inspection.pages, page.first, drag.start[0], drag.start[1]);
      const auto size = default_field_size(FormFieldKind(app_.active_tool().kind));
      add_field(frame, doc, page.first, {x, y - size[1], x + size[0], y});
    } else {
      add_field(frame, doc, page.first, page_rect(frame, page, r));
    }
    return;
  }
  const auto& primary = frame.tab.view.primary_field;
  // A drag that returns to within 1 point of its start leaves the widget as it was and queues
  // nothing.
  if (!primary || distance(drag.start, end) < 1) return;
  // Looked up again by reference, because the field list may have changed while the button was
  // held; a widget that is gone or sits on another page is left alone.
  const forms::FieldWidget* widget = widget_of(doc.fields, *primary);
  if (widget == nullptr || widget->page != page.first) return;
  const render::Rect4 rect{static_cast<float>(widget->rect[0]), static_cast<float>(widget->rect[1]),
                           static_cast<float>(widget->rect[2]), static_cast<float>(widget->rect[3])};
  // The same calculation as the preview in paint, again from the stored rectangle, so the widget
  // lands where it was last shown.
  const ViewRect now = dragged_rect(drag, frame.rect_to_view(page, rect), end);
  const WidgetRectChange change{*primary, page_rect(frame, page, now)};
  for (engine::EditOperation& op : widget_rect_operations(doc.fields, std::span(&change, 1))) {
    doc.deferred_operations.push_back(std::move(op));
  }
}

void FormPageArea::add_field(const PageToolFrame& frame, FormPageDocument& doc, std::uint64_t page,
                             const std::array<double, 4>& rect) {
  const auto kind = FormFieldKind(app_.active_tool().kind);
  // The primary's field is passed on so that a new radio button can join the selected group; it
  // may be null, and is when nothing is selected.
  const forms::FormField* selected =
      frame.tab.view.primary_field ? field_named(doc.fields, frame.tab.view.primary_field->full_name) : nullptr;
  engine::EditOperation::AddField add;
  add.spec = new_field_kind(kind, selected);
  add.page = page;
  add.rect = {rect[0], rect[1], rect[2], rect[3]};
  doc.deferred_operations.emplace_back(std::move(add));
  doc.added += 1;
  // Comes last because the kind is read from the active tool above; resetting the tool earlier
  // would lose which field to add.
  app_.set_active_tool({}, {});
}

}  // namespace quirelet::gui
