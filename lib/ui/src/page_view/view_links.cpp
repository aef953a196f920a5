// Following links from the page: the tip over a link, going to its page, addresses that open
// only after the engine's address check and the user's confirmation, and layers switched.
#include <imgui.h>

#include "comments/comments_text.hpp"
#include "page_view/link_action_logic.hpp"
#include "page_view/page_links.hpp"
#include "quirelet/engine/link_address.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

const char* requester_text(AddressRequester who) {
  switch (who) {
    case AddressRequester::Link: return "A link";
    case AddressRequester::Button: return "A button";
    case AddressRequester::Script: return "A script";
  }
  return "A link";
}

bool starts_with_mailto(std::string_view address) {
  constexpr std::string_view kMailto = "mailto:";
  if (address.size() < kMailto.size()) return false;
  for (std::size_t i = 0; i < kMailto.size(); ++i) {
    const char c = address[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kMailto[i]) return false;
  }
  return true;
}

enum class AddressDecision : std::uint8_t { None, Cancel, Open };

// What the confirmation shows: its title, whether the address is an email one, the address and
// who asked for it.
struct AddressQuestion {
  std::string_view title;
  bool email = false;
  const std::string& address;
  AddressRequester who;
};

// The confirmation's body inside its modal frame: who asks, the host with its look-alike warning,
// the whole address, the caution, and Cancel (the default) with the button that opens it.
void address_confirmation_body(ui::kit::Ui& ui, const ui::Palette& palette, const AddressQuestion& question,
                               AddressDecision& decision) {
  constexpr float kWidth = 460;
  const float right = ImGui::GetCursorScreenPos().x + kWidth;
  // The question heads its body beside the icon of an address leaving the program.
  (void)ui::kit::icon(ui, ui::kit::icon_image("external-link", 22, palette.accent));
  ImGui::SameLine();
  {
    const FontScope semibold(ui, ui::kSemiboldFamily, 16);
    ui::kit::label(ui, question.title);
  }
  ImGui::Dummy(ImVec2(kWidth, 6));
  const std::string_view intro = question.email
                                     ? ui::tr("{who} in this document wants to open your email app with this address:")
                                     : ui::tr("{who} in this document wants to open this address in your browser:");
  wrapped_text(ui, ui::fill_placeholders(intro, {{"who", ui::tr(requester_text(question.who))}}),
               ui::kit::color(palette.text), right);
  ImGui::Dummy(ImVec2(kWidth, 6));
  if (!question.email) {
    if (const auto host = engine::analyse_link_host(question.address)) {
      {
        const FontScope semibold(ui, ui::kSemiboldFamily, 14);
        ui::kit::label(ui, host->host);
      }
      // The look-alike warning is the one that matters most, so it wins over the plain note.
      if (host->mixed_scripts) {
        wrapped_text(ui,
                     ui::tr("This web address mixes letters from different alphabets, a common way to imitate "
                            "another site's name."),
                     IM_COL32(209, 59, 59, 255), right);
      } else if (host->internationalized) {
        wrapped_text(ui,
                     ui::tr("This web address uses letters from another alphabet, which can look like familiar ones."),
                     ui::kit::color(palette.text), right);
      }
    }
  }
  {
    const ImVec2 size(
        kWidth, std::min(120.0F, ImGui::CalcTextSize(question.address.c_str(), nullptr, false, kWidth - 16).y + 16));
    const ui::kit::ChildGuard frame("address", size, true, ImGuiWindowFlags_None);
    wrapped_text(ui, question.address, ui::kit::color(palette.text), ImGui::GetCursorScreenPos().x + kWidth - 16);
  }
  ImGui::Dummy(ImVec2(0, 8));
  wrapped_text(ui,
               ui::tr("Only continue if you trust this document. An address can carry information from the "
                      "document, such as what you typed into its form."),
               ui::kit::color(palette.text_secondary), right);
  ImGui::Dummy(ImVec2(0, 14));
  // Cancel is the highlighted default; the button that opens the address sits to its right.
  const ui::kit::RowButton buttons[] = {{ui::tr(question.email ? "Open email app" : "Open link"), false, true},
                                        {ui::tr("Cancel"), true, true}};
  const int clicked = ui::kit::dialog_end_row(ui, buttons, kWidth, palette);
  if (clicked == 0) decision = AddressDecision::Open;
  if (clicked == 1) decision = AddressDecision::Cancel;
}

}  // namespace

bool PageLinksArea::handle_links(DocumentTab& tab, const engine::DocumentSession& session,
                                 std::span<const std::pair<std::uint64_t, PagePlacement>> pages, bool activated) {
  const ImGuiIO& io = ImGui::GetIO();
  // Fill & Sign puts its marks anywhere on the page, links included: a tip would only cover them.
  if (!ImGui::IsMousePosValid() || !ImGui::IsWindowHovered() || app_.active_tool().family == ToolFamily::FillSign)
    return false;
  const auto& info = session.inspection;
  const render::LinkSummary* hit = nullptr;
  const std::pair<std::uint64_t, PagePlacement>* hit_page = nullptr;
  for (const auto& entry : pages) {
    const auto& [page, placement] = entry;
    if (!placement.rect.contains(io.MousePos.x, io.MousePos.y) || page >= info.pages.size()) continue;
    for (const render::LinkSummary& link : info.links) {
      if (link.page_index != page) continue;
      const ViewRect r =
          page_rect_to_view_rect(placement, info.pages[page].page_box, info.pages[page].rotation, link.rect);
      if (r.contains(io.MousePos.x, io.MousePos.y)) {
        hit = &link;
        hit_page = &entry;
      }
    }
  }
  if (hit == nullptr) return false;
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  hover_tip_ = link_tip(hit->target, info.pages);
  const bool clicked =
      io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < io.MouseDragThreshold * io.MouseDragThreshold;
  if ((!clicked && !activated) || app_.active_tool().family != ToolFamily::Select) return true;
  // A comment over the link takes the click: it is selected, and the link is not followed. An
  // activation without the pointer selects no comment, so it follows the link.
  if (clicked && !session.render_options.hide_comments &&
      comment_at_view_point(info.annotations, hit_page->first, hit_page->second, info.pages[hit_page->first],
                            io.MousePos.x, io.MousePos.y))
    return true;
  if (const auto* go = std::get_if<render::Destination>(&hit->target)) {
    tab.go_to_destination(*go, info.pages);
  } else if (const auto* uri = std::get_if<render::LinkUri>(&hit->target)) {
    request_open_address(uri->uri, AddressRequester::Link);
  } else if (const auto* other = std::get_if<render::LinkAction>(&hit->target)) {
    // A link only moves through the document, opens an address or switches layers: whatever else
    // it asks for, scripts included, runs nothing and is only named.
    app_.set_status(unfollowed_link_notice(other->type));
  } else if (const auto* layers = std::get_if<render::SetOcgState>(&hit->target)) {
    switch_layers(app_.engine(), tab, layer_changes(*layers), layers->preserve_radio_groups);
  }
  return true;
}

void PageLinksArea::request_open_address(std::string_view address, AddressRequester who) {
  auto checked = engine::check_link_address(address);
  if (!checked) {
    const auto& kind = checked.error().kind();
    const bool mail_trick = std::holds_alternative<engine::LinkAddressError::AttachesFile>(kind) ||
                            std::holds_alternative<engine::LinkAddressError::EncodedInstructions>(kind);
    const std::string_view notice =
        mail_trick ? ui::tr("{who} in this document tried to open an address Vellumor won't open: {e}.")
                   : ui::tr(
                         "{who} in this document tried to open an address Vellumor won't open: {e}. Only web "
                         "(http, https) and email (mailto) links open from documents.");
    app_.set_status(
        ui::fill_placeholders(notice, {{"who", ui::tr(requester_text(who))}, {"e", checked.error().describe()}}));
    return;
  }
  if (!pending_link_) pending_link_ = PendingAddress{std::move(*checked), who};
}

void PageLinksArea::draw_link_confirmation() {
  if (!pending_link_) return;
  const PendingAddress& pending = *pending_link_;
  const bool email = starts_with_mailto(pending.address);
  AddressDecision decision = AddressDecision::None;
  bool open = true;
  {
    const std::string_view title = ui::tr(email ? "Write this email?" : "Open this web page?");
    const ui::kit::ModalScope modal(app_.ui(), "open_address", title, open);
    address_confirmation_body(app_.ui(), app_.palette(), {title, email, pending.address, pending.who}, decision);
    if (decision == AddressDecision::None && modal.closed_by() != ui::kit::ModalClose::None) {
      decision = AddressDecision::Cancel;
    }
  }
  if (decision == AddressDecision::None) return;
  const PendingAddress taken = *std::exchange(pending_link_, std::nullopt);
  if (decision != AddressDecision::Open) return;
  // An opener that could not start is told, not passed over as if the page had opened.
  if (auto opened = app_.open_web_page(taken.address); !opened) {
    app_.set_status(
        ui::fill_placeholders(ui::tr("Couldn't open {name}: {e}"), {{"name", taken.address}, {"e", opened.error()}}));
  }
}

void PageLinksArea::draw_hover_tip() {
  if (!hover_tip_ || hover_tip_->empty()) return;
  const ImVec2 at(ImGui::GetIO().MousePos.x + 14, ImGui::GetIO().MousePos.y + 16);
  const ui::Palette palette = app_.palette();
  const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const ui::kit::StyleColorGuard clear(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  const ui::kit::AreaScope area(app_.ui(), "page_hover_tip", at, ui::kit::Layer::Tooltip);
  // Framed as every pop-up is; a long address wraps instead of running across the window.
  const ui::kit::FrameScope frame(app_.ui(), {.fill = ui::kit::color(palette.window),
                                              .stroke = ui::kit::color(palette.border),
                                              .stroke_width = 1,
                                              .radius = 6,
                                              .inner_margin = 8,
                                              .shadow = {4, 16, IM_COL32(0, 0, 0, palette.dark ? 90 : 30)}});
  constexpr float kTipWidth = 320;
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kTipWidth);
  ui::kit::label(app_.ui(), *hover_tip_);
  ImGui::PopTextWrapPos();
}

}  // namespace quirelet::gui
