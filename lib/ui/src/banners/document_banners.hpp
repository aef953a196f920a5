#pragma once
// The banners over a document's pages: the signature banner that sums up the validation of its
// signatures, and the notice banner about a property of the document with its buttons. The page
// view chooses which notice to show and draws both with these rows.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/sign/signature_report.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

struct SignatureBanner {
  std::string_view icon;
  ui::Rgba icon_colour;
  // English; "{by}" is filled with `by`.
  std::string_view message;
  std::string by;
};

// None when the document has no signed signature (empty signature fields do not count).
[[nodiscard]] std::optional<SignatureBanner> signature_banner(std::span<const sign::SignatureReport> reports);

// Who certified: the signer's name, the organisation when there is one, and the issuer.
[[nodiscard]] std::string certified_by(const sign::Certificate& signer);

// The height of the signature row: its 28-point "Signature panel" button.
[[nodiscard]] float signature_row_height();

// Draws the banner's row with its button ending at `right` (a screen x); true when "Signature
// panel" was clicked.
bool signature_banner_row(ui::kit::Ui& ui, const ui::Palette& palette, const SignatureBanner& banner, float right);

// What the notice banner offers, and what the user did with it this frame.
struct BannerActions {
  bool show_highlight_toggle = false;
  bool show_security_settings = false;
  bool show_details = false;
  std::optional<bool> highlight_changed;
  bool security_settings_clicked = false;
  bool details_clicked = false;
};

struct NoticeBannerState {
  bool& dismissed;
  bool& highlight_fields;
};

// The height of the notice row's tallest item: a 28-point button when one is offered.
[[nodiscard]] float notice_row_height(const BannerActions& actions, bool has_fields);

// Draws the notice row, its buttons ending at `right` (screen x); `has_fields` hides "Details"
// for documents with form fields.
void notice_banner_row(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view message, std::string_view icon,
                       NoticeBannerState state, BannerActions& actions, bool has_fields, float right);

}  // namespace quirelet::gui
