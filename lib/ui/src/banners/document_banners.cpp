/*
 * Words the signature banner from the signature reports and lays out both kinds of banner row.
 * Rows are centred vertically in window-relative positions, while their right edge is a screen
 * position handed in by the caller. A caller asks for a row's height first, with the same actions
 * and field flag it later passes to the row, because the row works out its height again from them.
 * The signature row returns its click; the notice row writes its pill buttons' clicks into the
 * actions.
 */
#include "banners/document_banners.hpp"

#include <imgui.h>

#include <algorithm>

#include "chrome/chrome_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kCommonName = "2.5.4.3";
constexpr std::string_view kOrganisation = "2.5.4.10";

// Gives the first match, as a pointer into `name` that lives no longer than it does; null when the
// attribute is absent.
const std::string* attribute(const sign::DistinguishedName& name, std::string_view oid) {
  for (const auto& [id, value] : name.attributes) {
    if (id == oid) return &value;
  }
  return nullptr;
}

// The banner's icon, in line before its message.
void banner_icon(ui::kit::Ui& ui, std::string_view icon, ui::Rgba colour) {
  (void)ui::kit::icon(ui, ui::kit::icon_image(icon, 16, colour));
  ImGui::SameLine();
}

constexpr float kPillHeight = 28;
constexpr float kDismissSize = 22;

// Whether "Details" stands in the row: never beside "Security settings", nor for a form.
bool offers_details(const BannerActions& actions, bool has_fields) {
  return !actions.show_security_settings && actions.show_details && !has_fields;
}

// Puts the next item of a row `row_height` high, which began at `top`, on the row's middle.
void centre_on_row(float top, float row_height, float item_height) {
  // In a row 28 high, a 16-point icon starts 6 below the top and a 22-point button 3 below.
  ImGui::SetCursorPosY(top + (row_height - item_height) / 2);
}

// The notice banner's buttons, ending at `right`, on the middle of the row that began at `top`.
void notice_banner_actions(ui::kit::Ui& ui, const ui::Palette& palette, NoticeBannerState state, BannerActions& actions,
                           bool has_fields, float right, float top, float row_height) {
  // The buttons stand at the right edge: their width is known before they are drawn.
  const std::string highlight(ui::tr(state.highlight_fields ? "Hide field highlights" : "Highlight fields"));
  const std::string security(ui::tr("Security settings"));
  const std::string details(ui::tr("Details"));
  const bool with_details = offers_details(actions, has_fields);
  // A pill is counted with the gap that follows it; Dismiss comes last and has none. With a gap of
  // 8 and one pill 100 wide, the group takes 22 + 108 = 130 and starts 130 left of `right`.
  const auto button_width = [&](const std::string& text) {
    return ui::kit::text_pill_button_width(ui, text) + ImGui::GetStyle().ItemSpacing.x;
  };
  float buttons = kDismissSize;
  if (actions.show_highlight_toggle) buttons += button_width(highlight);
  if (actions.show_security_settings) buttons += button_width(security);
  if (with_details) buttons += button_width(details);
  ImGui::SameLine();
  // The larger position wins, so after a long message the buttons follow it instead of covering
  // it, and may run past `right`.
  ImGui::SetCursorScreenPos({std::max(ImGui::GetCursorScreenPos().x, right - buttons), ImGui::GetCursorScreenPos().y});
  // From the right edge inwards: Dismiss, the highlight toggle, then Security settings or Details.
  if (actions.show_security_settings) {
    // SameLine restores the line's own height, so an item placed after it has to be centred again.
    centre_on_row(top, row_height, kPillHeight);
    actions.security_settings_clicked = ui::kit::text_pill_button(ui, security, false, palette).clicked;
    ImGui::SameLine();
  } else if (with_details) {
    centre_on_row(top, row_height, kPillHeight);
    actions.details_clicked = ui::kit::text_pill_button(ui, details, false, palette).clicked;
    ImGui::SameLine();
  }
  if (actions.show_highlight_toggle) {
    centre_on_row(top, row_height, kPillHeight);
    if (ui::kit::text_pill_button(ui, highlight, state.highlight_fields, palette).clicked) {
      state.highlight_fields = !state.highlight_fields;
      // Carries the new choice, not just the fact of a click, since the caller copies it to the
      // tab and the setting.
      actions.highlight_changed = state.highlight_fields;
    }
    ImGui::SameLine();
  }
  centre_on_row(top, row_height, kDismissSize);
  if (glyph_button(ui, palette, {.id = "banner_dismiss", .icon = "x", .hover = ui::tr("Dismiss"), .size = kDismissSize})
          .clicked) {
    state.dismissed = true;
  }
}

}  // namespace

// Subject "A" with organisation "B" and issuer "C" gives "A, B, certificate issued by C."; without
// an organisation that part is left out.
std::string certified_by(const sign::Certificate& signer) {
  std::string by = signer.display_name();
  if (const std::string* organisation = attribute(signer.subject, kOrganisation)) by += ", " + *organisation;
  by += ", certificate issued by ";
  const std::string* issuer = attribute(signer.issuer, kCommonName);
  by += issuer != nullptr ? *issuer : std::string("an unknown issuer");
  return by + ".";
}

std::optional<SignatureBanner> signature_banner(std::span<const sign::SignatureReport> reports) {
  std::vector<const sign::SignatureReport*> signed_reports;
  for (const sign::SignatureReport& report : reports) {
    // Unsigned reports are left out, so a document holding only those gets no signature banner and
    // the notices have their turn.
    if (report.is_signed) signed_reports.push_back(&report);
  }
  if (signed_reports.empty()) return std::nullopt;
  const auto certification =
      std::ranges::find_if(signed_reports, [](const sign::SignatureReport* r) { return r->certified; });
  // A certification decides the banner only when valid. Otherwise its status joins the others
  // below, so an invalid one gives the invalid banner.
  if (certification != signed_reports.end() && (*certification)->status == sign::SignatureStatus::Valid) {
    // The certificate may be absent; then {by} is filled with nothing.
    const auto& signer = (*certification)->signer_certificate;
    return SignatureBanner{
        "badge-check", {0x14, 0x73, 0xe6, 255}, "Certified by {by}", signer ? certified_by(*signer) : std::string()};
  }
  const auto any = [&](sign::SignatureStatus status) {
    return std::ranges::any_of(signed_reports,
                               [status](const sign::SignatureReport* r) { return r->status == status; });
  };
  // Invalid is tested before Unknown, so one of each gives the invalid banner.
  if (any(sign::SignatureStatus::Invalid)) {
    return SignatureBanner{"circle-x", {0xd7, 0x37, 0x3f, 255}, "At least one signature is invalid.", {}};
  }
  if (any(sign::SignatureStatus::Unknown)) {
    return SignatureBanner{"triangle-alert", {0xe6, 0x86, 0x19, 255}, "At least one signature has problems.", {}};
  }
  return SignatureBanner{"circle-check", {0x2d, 0x9d, 0x78, 255}, "Signed and all signatures are valid.", {}};
}

// Both the strip's background and the row use this value, so a change here moves both together.
float signature_row_height() {
  return std::max(ImGui::GetFrameHeight(), kPillHeight);
}

bool signature_banner_row(ui::kit::Ui& ui, const ui::Palette& palette, const SignatureBanner& banner, float right) {
  const float top = ImGui::GetCursorPosY();
  const float row_height = signature_row_height();
  // The icon, the message and the button all stand on the row's middle, as in the notice row.
  centre_on_row(top, row_height, 16);
  banner_icon(ui, banner.icon, banner.icon_colour);
  centre_on_row(top, row_height, ImGui::GetFrameHeight());
  // The label is centred as an item of frame height, and this call lowers its text by the frame
  // padding to match.
  ImGui::AlignTextToFramePadding();
  {
    // The guard's scope ends before the button, so this text colour applies to the label alone.
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::color(palette.text));
    ui::kit::label(ui, ui::fill_placeholders(ui::tr(banner.message), {{"by", banner.by}}));
  }
  const std::string panel(ui::tr("Signature panel"));
  ImGui::SameLine();
  // The button's width is known before it is drawn: it ends at the banner's right margin.
  ImGui::SetCursorScreenPos(
      {std::max(ImGui::GetCursorScreenPos().x, right - ui::kit::text_pill_button_width(ui, panel)),
       ImGui::GetCursorScreenPos().y});
  centre_on_row(top, row_height, kPillHeight);
  return ui::kit::text_pill_button(ui, panel, false, palette).clicked;
}

// With a frame height of 20 and no pill the row is 22 high, the size of Dismiss; a pill raises it
// to 28.
float notice_row_height(const BannerActions& actions, bool has_fields) {
  const bool pill =
      actions.show_highlight_toggle || actions.show_security_settings || offers_details(actions, has_fields);
  return std::max(ImGui::GetFrameHeight(), pill ? kPillHeight : kDismissSize);
}

void notice_banner_row(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view message, std::string_view icon,
                       NoticeBannerState state, BannerActions& actions, bool has_fields, float right) {
  const float top = ImGui::GetCursorPosY();
  const float row_height = notice_row_height(actions, has_fields);
  // Every item stands on the row's middle, the message's text as well as the buttons.
  centre_on_row(top, row_height, 16);
  banner_icon(ui, icon, palette.link);
  centre_on_row(top, row_height, ImGui::GetFrameHeight());
  ImGui::AlignTextToFramePadding();
  {
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::color(palette.text));
    ui::kit::label(ui, message);
  }
  // The row's top is passed on because the cursor has moved since it was read.
  notice_banner_actions(ui, palette, state, actions, has_fields, right, top, row_height);
}

}  // namespace quirelet::gui
