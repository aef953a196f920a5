// The Attachments panel: one row per attached file with its name, size, page and description,
// a button that saves the file and, for a PDF, one that opens it in a new tab.
#include <imgui.h>

#include <cmath>

#include "comments/comments_text.hpp"
#include "dialogs/page_files_area.hpp"
#include "panels/panels_draw.hpp"
#include "panels/panels_frame_area.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {

namespace {

// The name over the detail line, ending 70 points before the row's right edge; each line is cut
// short with an ellipsis rather than wrapped.
void attachment_row_text(PanelFrame& frame, const render::AttachmentSummary& a, float text_width) {
  ImGui::BeginGroup();
  {
    const FontScope medium(frame.ui, ui::kMediumFamily, 13);
    truncated_text(frame.ui, a.name, colour(frame.palette.text), text_width);
  }
  truncated_text(frame.ui, attachment_detail_line(a, frame.session.inspection.pages), colour(frame.palette.text_weak),
                 text_width);
  ImGui::EndGroup();
}

// Right to left: save at the right edge, open beside it.
void attachment_row_buttons(PanelFrame& frame, const render::AttachmentSummary& a, std::size_t index, float left,
                            float width, float top) {
  ImGui::SetCursorPos(ImVec2(left + width - 28, top));
  if (ui::kit::icon_button(frame.ui, ui::tr("Save attachment…"), "file-down", 28, false, frame.palette).clicked) {
    frame.area.attachment_action = AttachmentAction{index, AttachmentActionKind::Save};
  }
  if (attachment_opens_in_tab(a.name)) {
    ImGui::SetCursorPos(ImVec2(left + width - 28 - 4 - 28, top));
    if (ui::kit::icon_button(frame.ui, ui::tr("Open in a new tab"), "file-input", 28, false, frame.palette).clicked) {
      frame.area.attachment_action = AttachmentAction{index, AttachmentActionKind::OpenInNewTab};
    }
  }
}

// One attachment as one row `width` points wide: the paperclip, the two text lines and the
// buttons at the row's right end.
void attachment_row(PanelFrame& frame, std::size_t index, float width) {
  const render::AttachmentSummary& a = frame.session.inspection.attachments[index];
  const ui::kit::IdGuard id(static_cast<int>(index));
  const float top = ImGui::GetCursorPosY();
  const float left = ImGui::GetCursorPosX();
  {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ui::kit::paint_icon(frame.ui, at, ImVec2(at.x + 16, at.y + 16), "paperclip", 16, frame.palette.icon);
    ImGui::Dummy(ImVec2(16, 16));
  }
  ImGui::SameLine(left + 22);
  attachment_row_text(frame, a, std::max(40.0F, width - 22 - 70));
  const float bottom = ImGui::GetCursorPosY();
  attachment_row_buttons(frame, a, index, left, width, top);
  ImGui::SetCursorPosY(std::max(bottom, top + 28.0F));
}

// The body of an attachment's frame: its row over all the room inside the frame.
void attachment_frame_body(PanelFrame& frame, std::size_t index, float inner_width) {
  attachment_row(frame, index, inner_width);
}

// Each attachment in a frame of its own, 4 points in on the left and right and 6 above and below.
void attachment_frame(PanelFrame& frame, std::size_t index, float width) {
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 4);
  ImGui::BeginGroup();
  attachment_frame_body(frame, index, width - 8);
  ImGui::EndGroup();
  ImGui::Dummy(ImVec2(0, 6));
}

}  // namespace

void draw_attachment_list(PanelFrame& frame) {
  const auto& attachments = frame.session.inspection.attachments;
  if (attachments.empty()) return panel_empty_state(frame, "paperclip", "This document has no attachments.");
  const float width = ImGui::GetContentRegionAvail().x;
  for (std::size_t i = 0; i < attachments.size(); ++i) attachment_frame(frame, i, width);
}

void PanelsFrameArea::act_on_attachment(const AttachmentAction& action) {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr || action.index >= session->inspection.attachments.size()) return;
  const render::AttachmentSummary& attachment = session->inspection.attachments[action.index];
  const std::optional<std::span<const std::uint8_t>> password = base::optional_byte_view(session->reload_password);
  auto bytes = render::extract_attachment(session->file_bytes.span(), password, attachment);
  if (!bytes) {
    app_.set_status(
        ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"), {{"name", attachment.name}, {"e", bytes.error()}}));
    return;
  }
  if (action.kind == AttachmentActionKind::OpenInNewTab) {
    const std::string name = attachment.name;
    if (auto opened = app_.open_file(name, std::nullopt, base::SharedBytes(std::move(*bytes)), true); !opened) {
      app_.set_status(
          ui::fill_placeholders(ui::tr("Couldn't open {name}: {e}"), {{"name", name}, {"e", opened.error()}}));
    }
    return;
  }
  // The answer is bound to no document: the copy is written whatever is shown by then. A prepared
  // answer stands for the dialog, as for every other file the window saves.
  save_file_as(app_, FileToSave{attachment.name, base::SharedBytes(std::move(*bytes))},
               std::string(ui::tr("Save attachment…")));
}

}  // namespace quirelet::gui
