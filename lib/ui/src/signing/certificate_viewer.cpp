// The certificate viewer: the chain from its top down to the signer's certificate, and for the
// chosen one its summary, its fields and whether it is trusted, with trusting and exporting it
// handed back to the dialog host.
#include <imgui.h>

#include <cstdint>
#include <string>

#include "dialogs/dialog_buttons.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/signing_area.hpp"
#include "signing/signing_widgets.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

constexpr float kChainWidth = 200;
constexpr float kDetailsWidth = 440;
// The keys of the viewer's two grids.
constexpr std::uint8_t kSummarySection = 0;
constexpr std::uint8_t kDetailsSection = 1;

void certificate_chain_list(ui::kit::Ui& ui, CertificateViewerState& state) {
  const std::size_t count = state.certificates.size();
  for (std::size_t position = 0; position < count; ++position) {
    const std::size_t index = count - 1 - position;
    const ui::kit::IdGuard id(static_cast<int>(index));
    ImGui::Indent(static_cast<float>(position) * 12 + 0.001F);
    if (ui::kit::selectable_label(ui, index == state.selected, state.certificates[index].display_name(),
                                  {true, "chain_" + std::to_string(index)})
            .clicked) {
      state.selected = index;
    }
    ImGui::Unindent(static_cast<float>(position) * 12 + 0.001F);
  }
}

void certificate_field_grid(ui::kit::Ui& ui, std::uint8_t section, const CertificateRows& rows,
                            const ui::Palette& palette) {
  // The label column is as wide as its widest label, so that a long translation never runs into
  // the values.
  // Each section's grid keeps its own column widths.
  const std::string grid = "certificate_grid_" + std::to_string(section);
  ui::kit::LabelGrid fields(ui, grid.c_str(), {.column_gap = 12, .row_gap = 5, .text_values = true});
  if (!fields.open()) return;
  for (const auto& [label, value] : rows) {
    {
      const ui::kit::StyleColorGuard secondary(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
      fields.label(ui::tr_ctx(ui::current_language(), "certificate", label));
    }
    ui::kit::label(ui, value);
  }
}

CertificateViewerOutcome certificate_details(ui::kit::Ui& ui, CertificateViewerState& state,
                                             std::span<const sign::Certificate> trusted, const ui::Palette& palette) {
  CertificateViewerOutcome outcome;
  if (state.certificates.empty()) return outcome;
  const sign::Certificate& shown = state.certificates[state.selected];
  constexpr std::pair<std::string_view, CertificateTab> kTabs[] = {
      {"Summary", CertificateTab::Summary}, {"Details", CertificateTab::Details}, {"Trust", CertificateTab::Trust}};
  bool first = true;
  for (const auto& [label, tab] : kTabs) {
    if (!first) ImGui::SameLine();
    first = false;
    if (ui::kit::text_pill_button(ui, tr(label), state.tab == tab, palette,
                                  {true, std::string("tab_") + std::string(label)})
            .clicked) {
      state.tab = tab;
    }
  }
  ui::kit::space_between(8);
  switch (state.tab) {
    case CertificateTab::Summary:
      certificate_field_grid(ui, kSummarySection, certificate_summary_rows(shown), palette);
      break;
    case CertificateTab::Details:
      certificate_field_grid(ui, kDetailsSection, certificate_details_rows(shown), palette);
      break;
    case CertificateTab::Trust: {
      const TrustCase trust = certificate_trust_case(state.certificates, state.selected, trusted);
      if (trust == TrustCase::Trusted) {
        ui::kit::label(ui, tr("This certificate is in your list of trusted certificates."));
        break;
      }
      ui::kit::label(ui,
                     tr(trust == TrustCase::TrustedAbove
                            ? "This certificate is trusted through a certificate above it in the chain."
                            : "This certificate is not trusted. Signatures made with it show an unknown identity."));
      ui::kit::space_between(8);
      if (ui::kit::text_pill_button(ui, tr("Add to Trusted Certificates"), false, palette).clicked) {
        outcome = {CertificateViewerOutcome::Kind::AddToTrusted, clone_certificate(shown)};
      }
      break;
    }
  }
  ui::kit::space_between(8);
  if (ui::kit::text_pill_button(ui, tr("Export…"), false, palette).clicked) {
    outcome = {CertificateViewerOutcome::Kind::ExportCertificate, clone_certificate(shown)};
  }
  return outcome;
}

}  // namespace

void SigningArea::certificate_viewer(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  if (!state_.viewer) {
    outcome.close = true;
    return;
  }
  CertificateViewerState& state = *state_.viewer;
  const std::vector<sign::Certificate> trusted = app_.engine().trusted_certificates();
  dialog_heading(app_.ui(), "Certificate Viewer");
  muted_text(app_.ui(), tr("This dialog shows the details of a certificate and its chain."), palette);
  ui::kit::space_between(8);
  state.selected = state.certificates.empty() ? 0 : std::min(state.selected, state.certificates.size() - 1);
  CertificateViewerOutcome asked;
  // The two columns are as tall as what they hold, so the dialog grows with the Details tab and
  // its Export… stays in view instead of under the bottom of a fixed-height pane.
  {
    const ui::kit::GroupGuard chain;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(kChainWidth, 0));
    // The width holder takes no room of its own: the list starts at the column's top.
    ui::kit::space_between(0);
    // A long name ends at the column's edge, neither drawn nor clickable over the details.
    ImGui::PushClipRect(at, ImVec2(at.x + kChainWidth, at.y + 100000), true);
    certificate_chain_list(app_.ui(), state);
    ImGui::PopClipRect();
  }
  ImGui::SameLine(0, 16);
  {
    const ui::kit::GroupGuard details;
    ImGui::Dummy(ImVec2(kDetailsWidth, 0));
    ui::kit::space_between(0);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kDetailsWidth);
    asked = certificate_details(app_.ui(), state, trusted, palette);
    ImGui::PopTextWrapPos();
  }
  ui::kit::space_before_end_row(10);
  const RowButton buttons[] = {{tr("OK"), true, true}};
  if (right_to_left_buttons(app_.ui(), buttons, width, palette) == 0) outcome.close = true;
  if (!asked.certificate) return;
  if (asked.kind == CertificateViewerOutcome::Kind::AddToTrusted) trust_certificate(*asked.certificate);
  if (asked.kind == CertificateViewerOutcome::Kind::ExportCertificate) export_certificate(*asked.certificate);
}

}  // namespace quirelet::gui
