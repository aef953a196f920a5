/*
 * Draws the banner strip over a document and turns clicks in it into effects for the caller. Each
 * frame the session and the tab are reduced to plain inputs, a banner is chosen, the strip's
 * height is worked out from the buttons it will hold, the background is painted and the row is
 * laid on top. Results leave through the returned effects, the tab's message and highlight choice,
 * and the shared highlight setting.
 */
#include "banners/document_banner_host.hpp"

#include <imgui.h>

#include <algorithm>
#include <map>

#include "banners/banner_choice.hpp"
#include "quirelet/engine/encryption_description.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr float kMarginX = 14;
constexpr float kMarginY = 7;

// Push buttons hold no value to fill in, so on their own they do not bring up the field count
// notice.
bool fillable(const render::FieldSummary& field) {
  return field.kind != render::FieldKind::PushButton;
}

// The inputs borrow the signatures, warnings and layout record from the session, so they must not
// outlive it or a change to it.
BannerInputs banner_inputs(const BannerTabState& tab, const engine::DocumentSession& session) {
  BannerInputs in;
  if (session.features.signatures) in.signatures = *session.features.signatures;
  in.dismissed = tab.banner_dismissed;
  // Protection applied but not yet saved restricts nothing and is not in the file: saying the
  // document is secured would mislead until the save puts it in force.
  if (const auto encryption = engine::describe_encryption(session); encryption && !encryption->security_changed) {
    in.secured = banner_secured(encryption->permissions, encryption->opened_with_owner);
  }
  in.repaired = session.document && !session.document->repair_notes().empty();
  in.xfa = session.inspection.xfa;
  in.xfa_layout = session.xfa_layout ? &*session.xfa_layout : nullptr;
  in.field_count = session.inspection.fields.size();
  in.has_fillable_field = std::ranges::any_of(session.inspection.fields, fillable);
  in.warnings = session.inspection.warnings;
  return in;
}

}  // namespace

BannerEffects draw_document_banner(ui::kit::Ui& ui, const ui::Palette& palette, BannerTabState& tab,
                                   bool& highlight_setting, const engine::DocumentSession& session) {
  // Seeds the tab once: later changes to the setting made from another tab leave this one alone.
  // The dereference further down relies on a value being here.
  if (!tab.highlight_fields) tab.highlight_fields = highlight_setting;
  const BannerInputs in = banner_inputs(tab, session);
  const DocumentBanner banner = choose_banner(in);
  // Cleared before the early return, so a tab whose banner has gone reports no message.
  tab.message.clear();
  BannerEffects effects;
  if (std::holds_alternative<std::monostate>(banner)) return effects;

  const NoticeBanner* notice = std::get_if<NoticeBanner>(&banner);
  BannerActions actions;
  // The show flags must be set before the height is taken, since both the height and the row
  // depend on them.
  if (notice != nullptr) {
    actions.show_highlight_toggle = notice->forms;
    actions.show_security_settings = in.secured;
    actions.show_details = in.repaired;
  }
  const bool has_fields = in.field_count > 0;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // The margins stand around the row's tallest item, the 28-point buttons included.
  const float row_height = notice != nullptr ? notice_row_height(actions, has_fields) : signature_row_height();
  // A row of 28 gives a strip 42 high.
  const float height = row_height + 2 * kMarginY;
  // Painted first because the draw list stacks in call order: a later fill would cover the row.
  ImGui::GetWindowDrawList()->AddRectFilled(start, {start.x + width, start.y + height},
                                            ui::kit::color(palette.selection));
  ImGui::SetCursorScreenPos({start.x + kMarginX, start.y + kMarginY});
  ImGui::PushClipRect({start.x, start.y}, {start.x + width - kMarginX, start.y + height}, true);
  ImGui::BeginGroup();
  if (const auto* signature = std::get_if<SignatureBanner>(&banner)) {
    tab.message = ui::fill_placeholders(ui::tr(signature->message), {{"by", signature->by}});
    effects.signature_panel = signature_banner_row(ui, palette, *signature, start.x + width - kMarginX);
  } else if (notice != nullptr) {
    tab.message = notice->message;
    bool highlight = *tab.highlight_fields;
    notice_banner_row(ui, palette, notice->message, notice->icon, {tab.banner_dismissed, highlight}, actions,
                      has_fields, start.x + width - kMarginX);
    // One effect a frame: Details before Security settings before the highlight toggle.
    if (actions.details_clicked) {
      effects.properties = PropertiesTab::Advanced;
    } else if (actions.security_settings_clicked) {
      effects.properties = PropertiesTab::Security;
    } else if (actions.highlight_changed) {
      tab.highlight_fields = *actions.highlight_changed;
      highlight_setting = *actions.highlight_changed;
    }
  }
  ImGui::EndGroup();
  ImGui::PopClipRect();
  // Placed from the computed height, not from where the row's items left the cursor, so what
  // follows starts right under the strip.
  ImGui::SetCursorScreenPos({start.x, start.y + height});
  return effects;
}

}  // namespace quirelet::gui
