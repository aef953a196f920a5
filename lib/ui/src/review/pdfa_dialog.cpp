// The PDF/A dialog: what the document declares, the level to check against, the findings of the
// last verification, and "Save as PDF/A", which converts the document as one undoable edit.
#include <imgui.h>

#include "dialogs/dialog_buttons.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "review/pdfa_area.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// The text colour holds only for this label: the guard puts the former colour back when the
// function returns.
void tinted(ui::kit::Ui& ui, std::string_view text, ui::Rgba colour) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(colour));
  ui::kit::label(ui, text);
}

// Draws the caption and the drop-down on one line and hands a changed choice to choose_pdfa_level.
// AlignTextToFramePadding lowers the caption to the baseline of the framed box beside it.
void conformance_level_row(ui::kit::Ui& ui, PdfAState& state) {
  const std::string caption(tr("Conformance level:"));
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, caption);
  ImGui::SameLine();
  // The order must match the values of PdfALevel, since the level is cast to an index here and the
  // picked index is cast back: A2b is 0, A3b is 1.
  const std::vector<std::string> items = {pdfa_level_label(PdfALevel::A2b), pdfa_level_label(PdfALevel::A3b)};
  const auto current = static_cast<std::size_t>(state.level);
  std::size_t picked = 0;
  // The drop-down is announced by the caption beside it, as a screen reader user hears it.
  if (ui::kit::choice_box(ui, caption, items[current], items, current, picked, 140).changed) {
    // This runs before draw_dialog reaches the findings, so a new level shows the prompt to verify
    // in the same frame.
    choose_pdfa_level(state, static_cast<PdfALevel>(picked));
  }
}

}  // namespace

// The level is left alone, so the one chosen last is offered again.
void PdfAArea::open() {
  // Every opening starts from the prompt to verify.
  state_.findings.reset();
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::PdfA));
}

// Leaves its result in `state_.findings`. Without an active tab the former findings stay; without
// a session or a loaded document they are cleared, because absent means "not verified" while an
// empty report means "no problems".
void PdfAArea::verify_pdfa() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  if (session == nullptr) {
    state_.findings.reset();
    return;
  }
  if (!session->document) {
    // A document open for display only cannot be checked; say so rather than show a verdict.
    state_.findings.reset();
    app_.set_status(std::string(tr("This document is open for viewing only, so it can't be verified.")));
    return;
  }
  // The flag picks the level: true checks against A-3b, false against A-2b.
  state_.findings = preflight::verify_pdfa(*session->document, state_.level == PdfALevel::A3b);
}

// The order matters: the findings must come from the converted document before
// pdfa_conversion_notice counts them. When the edit is refused, the earlier findings stay and no
// notice is set.
void PdfAArea::save_as_pdfa() {
  if (!app_.apply_edit({engine::EditOperation::ConvertToPdfA{static_cast<std::uint8_t>(state_.level)}})) return;
  verify_pdfa();
  app_.set_status(pdfa_conversion_notice(state_));
}

// Draws from `state_` and from the document itself, whose declared ids are read anew on each call,
// so the declared line follows a conversion or an undo. The buttons come after the findings box,
// so the result of a click appears there in the next frame.
void PdfAArea::draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  PdfAState& state = state_;
  preflight::ConformanceIds ids;
  if (const DocumentTab* tab = app_.active_tab()) {
    const engine::DocumentSession* session = app_.engine().find(tab->document_id);
    if (session != nullptr && session->document) ids = preflight::read_conformance_ids(*session->document);
  }
  const std::optional<std::string> declared = declared_conformance(ids);
  const std::string shown = declared ? *declared : std::string(tr("none"));
  ui::kit::label(ui, ui::fill_placeholders(tr("Declared conformance: {shown}"), {{"shown", shown}}));
  if (const auto intents = output_intent_list(ids)) {
    tinted(ui, ui::fill_placeholders(tr("Output intent: {list}"), {{"list", *intents}}), palette.text_secondary);
  }
  ui::kit::space_between(6);
  conformance_level_row(ui, state);
  ui::kit::space_between(6);
  {
    // The guards end in reverse order, so the child closes before its padding and fill are taken
    // back. A child without a border ignores WindowPadding unless the AlwaysUseWindowPadding flag
    // is given.
    const ui::kit::StyleColorGuard fill(ImGuiCol_ChildBg, ui::kit::to_color(palette.hover));
    const ui::kit::StyleVarGuard margin(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
    const ui::kit::ChildGuard area("pdfa-findings", ImVec2(width, 136), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // Three cases: no verification yet gives the prompt, an empty report gives the conforming
    // line, and otherwise two lines are drawn per finding.
    if (!state.findings) {
      tinted(ui, tr("Verify to see what the document needs."), palette.text_secondary);
    } else if (state.findings->empty()) {
      const std::string level = pdfa_level_label(state.level);
      ui::kit::label(
          ui, ui::fill_placeholders(tr("No problems found: the document conforms to {level}."), {{"level", level}}));
    } else {
      for (const preflight::PdfaFinding& finding : *state.findings) {
        ui::kit::label(ui, finding_first_line(finding));
        tinted(ui, finding_second_line(finding), palette.text_secondary);
      }
    }
  }
  ui::kit::space_before_end_row(10);
  const RowButton buttons[] = {
      {tr("Save as PDF/A"), true, true}, {tr("Verify"), false, true}, {tr("Close"), false, true}};
  // The cases follow the order of `buttons`: 0 saves, 1 verifies, 2 closes. Reordering the array
  // means renumbering them.
  switch (right_to_left_buttons(ui, buttons, width, palette)) {
    case 0: save_as_pdfa(); break;
    case 1: verify_pdfa(); break;
    case 2: outcome.close = true; break;
    default: break;
  }
}

// `findings` is null before a verification and an empty array when one found nothing, so a reader
// can tell them apart. Pages are given one-based: a stored 0 is reported as 1.
nlohmann::json PdfAArea::report() const {
  nlohmann::json findings = nullptr;
  if (state_.findings) {
    findings = nlohmann::json::array();
    for (const preflight::PdfaFinding& finding : *state_.findings) {
      findings.push_back({{"clause", finding.clause},
                          {"message", finding.message},
                          {"page", finding.page ? nlohmann::json(*finding.page + 1) : nlohmann::json(nullptr)},
                          {"fixable", finding.fixable}});
    }
  }
  return {{"level", pdfa_level_label(state_.level)}, {"findings", std::move(findings)}};
}

}  // namespace quirelet::gui
