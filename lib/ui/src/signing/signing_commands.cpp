// The signing commands, the tool that draws a new signature's rectangle on a page, and what the
// control channel's state report tells about the signing screens.
#include <imgui.h>

#include "on_page/place_geometry.hpp"
#include "quirelet/ui/kit/outlines.hpp"
#include "signing/signing_area.hpp"

namespace quirelet::gui {
namespace {

using ui::shell::CursorShape;

// A smaller box holds no legible signature; it is taken for a slip of the pointer.
constexpr float kMinSignatureSize = 8;
// The tool has a single kind: plain signing and certifying both choose it and differ only in
// state_.box_certifies.
constexpr std::uint8_t kSignatureBoxKind = 0;

// Empty when ImGui has no valid mouse position, so callers must test the result before they
// dereference it.
std::optional<std::array<float, 2>> pointer_now() {
  if (!ImGui::IsMousePosValid()) return std::nullopt;
  const ImVec2 p = ImGui::GetIO().MousePos;
  return std::array<float, 2>{p.x, p.y};
}

// The result is JSON rather than a string so that a value outside the three cases can be reported
// as null.
nlohmann::json step_name(SignDialogStep step) {
  switch (step) {
    case SignDialogStep::ChooseId: return "ChooseId";
    case SignDialogStep::Configure: return "Configure";
    case SignDialogStep::SignAs: return "SignAs";
  }
  return nullptr;
}

}  // namespace

bool SigningArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "sign.digital" || id == "sign.certify") {
    // Kept in the area's state because the dialog opens only after the drag ends, when
    // sign_in_drawn_box reads it.
    state_.box_certifies = id == "sign.certify";
    // A drag left over in this tab would otherwise be finished by the next mouse release.
    if (DocumentTab* tab = app_.active_tab()) tab->signature_box_drag.reset();
    app_.set_active_tool({ToolFamily::SignatureBox, kSignatureBoxKind}, std::string(id));
    app_.set_status("Drag to draw the area where the signature should appear.");
  } else if (id == "sign.certify_invisible") {
    const DocumentTab* tab = app_.active_tab();
    // With no rectangle to draw, the dialog is requested at once. Without an open tab the page
    // falls back to 0, and start_signing later refuses with "no document".
    refresh_digital_ids({tab ? tab->current_page : 0, std::nullopt, std::nullopt, true, 2});
  } else if (id == "sign.validate") {
    // The engine gets its own list back unchanged; setting it is what has the open documents
    // checked again.
    app_.engine().set_trusted_certificates(app_.engine().trusted_certificates());
    app_.show_signatures_panel();
  } else {
    return false;
  }
  return true;
}

// Runs once a frame, so the drag lives in the tab between calls: a press stores the page and start
// point, later frames leave it alone, and the release turns it into a page rectangle for
// sign_in_drawn_box.
bool SigningArea::run_box_tool(const PageToolFrame& frame) {
  const ImGuiIO& io = ImGui::GetIO();
  const auto at = pointer_now();
  const DrawnPage* under = at && frame.hovered ? frame.page_at((*at)[0], (*at)[1]) : nullptr;
  if (under != nullptr) app_.ui().context().set_cursor(CursorShape::Crosshair);
  std::optional<AreaDrag>& box_drag = frame.tab.signature_box_drag;
  if (io.MouseClicked[0] && under != nullptr) {
    // The drag belongs to the page under the press, even if the pointer is released over another
    // one.
    box_drag = AreaDrag{under->first, {io.MouseClickedPos[0].x, io.MouseClickedPos[0].y}};
  }
  // Past this line both the drag and the pointer position exist, which the dereferences below rely
  // on.
  if (!box_drag || !io.MouseReleased[0] || !at) return true;
  // Cleared before the page lookup, so a drag whose page is no longer drawn is dropped rather than
  // resumed.
  const AreaDrag drag = *std::exchange(box_drag, std::nullopt);
  const DrawnPage* page = frame.drawn(drag.page);
  if (page == nullptr) return true;
  const ViewRect band = clamped_drag_rect(page->second.rect, drag.start, *at);
  // Too small a band yields no box; sign_in_drawn_box then returns at once and the tool stays
  // chosen for another try.
  if (const auto box = drag_to_page_rect(page->second, frame.info(page->first), band, kMinSignatureSize)) {
    frame.tab.signature_box = SignatureBox{drag.page, {box->x0, box->y0, box->x1, box->y1}};
  }
  sign_in_drawn_box(frame.tab);
  return true;
}

void SigningArea::sign_in_drawn_box(DocumentTab& tab) {
  // Taking the box out of the tab means a second call finds nothing and opens no second dialog.
  const std::optional<SignatureBox> box = std::exchange(tab.signature_box, std::nullopt);
  if (!box) return;
  // One rectangle, one signature: the tool is put down as the dialog opens.
  app_.set_active_tool({}, {});
  refresh_digital_ids({box->page, box->rect, std::nullopt, state_.box_certifies, 2});
}

// Only draws; run_box_tool owns the drag. The band disappears in the frame of the release, when
// the button no longer counts as down.
void SigningArea::paint_box(const PageToolFrame& frame) {
  const auto at = pointer_now();
  const std::optional<AreaDrag>& box_drag = frame.tab.signature_box_drag;
  if (app_.active_tool().family != ToolFamily::SignatureBox || !box_drag || !at || !ImGui::GetIO().MouseDown[0]) {
    return;
  }
  const DrawnPage* page = frame.drawn(box_drag->page);
  if (page == nullptr) return;
  // Computed just as run_box_tool does on release, so the outline shows the area that will be
  // taken.
  const ViewRect band = clamped_drag_rect(page->second.rect, box_drag->start, *at);
  // An alpha of 28 out of 255 is about 11 percent, which keeps the page readable under the fill.
  frame.list.AddRectFilled({band.x0, band.y0}, {band.x1, band.y1}, IM_COL32(20, 115, 230, 28));
  ui::kit::stroke_rect(frame.list, {band.x0, band.y0}, {band.x1, band.y1}, IM_COL32(20, 115, 230, 255), 1,
                       ui::kit::StrokeAt::Centre);
}

nlohmann::json SigningArea::report() const {
  nlohmann::json dialog = nullptr;
  // A closed dialog is reported as null. In an open one the page counts from 1, so stored page 0
  // is reported as 1.
  if (state_.dialog) {
    const SignDialogState& state = *state_.dialog;
    // What the user typed into password fields is never reported, only whether there is any.
    dialog = {{"step", step_name(state.step)},
              {"selected_id", state.selected_id ? nlohmann::json(*state.selected_id) : nlohmann::json(nullptr)},
              {"error", state.error ? nlohmann::json(*state.error) : nlohmann::json(nullptr)},
              {"certify", state.certify},
              {"certify_level", state.certify_level},
              {"field", state.field_name ? nlohmann::json(*state.field_name) : nlohmann::json(nullptr)},
              {"placement", state.placement ? nlohmann::json(*state.placement) : nlohmann::json(nullptr)},
              {"page", state.page + 1},
              {"password_typed", !state.password.empty()},
              {"create_new", state.setup.create_new},
              {"file_path", state.setup.file_path}};
  }
  // Made an array explicitly, since a default JSON value is null and an empty list should read as
  // [].
  nlohmann::json ids = nlohmann::json::array();
  // Kept in the settings' order because the dialog's "selected_id" is an index into this list: 0
  // means the first entry.
  for (const ui::DigitalIdEntry& entry : app_.settings().digital_ids) {
    ids.push_back({{"path", entry.path},
                   {"name", entry.name},
                   {"issuer", entry.issuer},
                   {"email", entry.email},
                   {"expires", entry.expires}});
  }
  nlohmann::json viewer = nullptr;
  if (state_.viewer) {
    nlohmann::json chain = nlohmann::json::array();
    for (const sign::Certificate& certificate : state_.viewer->certificates)
      chain.push_back(certificate.display_name());
    // The tab goes out as its enumerator's number, unlike the dialog's step, so reordering that
    // enum changes the report.
    viewer = {{"certificates", std::move(chain)},
              {"selected", state_.viewer->selected},
              {"tab", static_cast<int>(state_.viewer->tab)}};
  }
  nlohmann::json trusted = nlohmann::json::array();
  for (const sign::Certificate& certificate : app_.engine().trusted_certificates())
    trusted.push_back(certificate.display_name());
  // Where the store is, and only whether its password was typed.
  const nlohmann::json store = {{"folder", app_.settings().certificate_store},
                                {"password_typed", !state_.store.password.empty()}};
  return {{"dialog", std::move(dialog)},
          {"store", store},
          {"digital_ids", std::move(ids)},
          {"viewer", std::move(viewer)},
          {"trusted", std::move(trusted)}};
}

}  // namespace quirelet::gui
