#pragma once
// The PDF/A dialog: what the active document declares, the level to check against, the findings
// of the last verification and the conversion. It reaches the rest of the window through its
// context only.
#include <nlohmann/json.hpp>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "review/pdfa_dialog_rules.hpp"

namespace quirelet::gui {

class PdfAArea {
 public:
  explicit PdfAArea(AreaContext& app) : app_(app) {}

  // Opens the dialog; every opening starts from the prompt to verify.
  void open();
  // The dialog's findings for the active document at the chosen level.
  void verify_pdfa();
  // Converts the active document to the chosen level as one undoable edit, then verifies it.
  void save_as_pdfa();
  void draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // The level and the findings, for the optimizer's part of the state report.
  [[nodiscard]] nlohmann::json report() const;

 private:
  AreaContext& app_;
  PdfAState state_;
};

}  // namespace quirelet::gui
