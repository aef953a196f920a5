#pragma once
// The accessibility checker: its commands, the options dialog and the check it runs, the issue
// list's requests, the report it saves, and the alternate-text dialog. It keeps its state for the
// whole run and reaches the rest of the window through its context and the side panels' state.
#include <nlohmann/json.hpp>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "panels/panels_area.hpp"
#include "review/a11y_state.hpp"

namespace quirelet::gui {

class A11yArea {
 public:
  // `panels` is where a check shows its issue list.
  A11yArea(AreaContext& app, PanelsArea& panels) : app_(app), panels_(panels) {}

  // The "a11y.*" commands; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  // Checks the active document with the checker options and shows the issue list; without a
  // document nothing happens.
  void run_accessibility_check();
  // "Start Checking" of the options dialog: the check runs with the options, skipped rules
  // forgotten.
  void start_check_from_options();
  // Asks where to save the active document's accessibility report, checking it first when its
  // last check is missing.
  void save_accessibility_report();
  // Lists the active document's figures and opens the alternate-text dialog on them.
  void open_alt_text_dialog();
  void draw_options_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_alt_text_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void save_alt_text();
  // What the issue list draws from, and where it leaves its request of the frame.
  [[nodiscard]] A11yState& panel_state() noexcept { return state_; }
  // Whether the last check is of `document`: only then has its panel something to show.
  [[nodiscard]] bool has_check_of(std::uint64_t document) const noexcept {
    return state_.check && state_.check->document_id == document;
  }
  // Carries out the issue list's request of this frame, if it made one.
  void take_panel_action();
  [[nodiscard]] nlohmann::json report() const;

 private:
  // Renders the shown figure's preview when it changed.
  void refresh_alt_text_preview(AltTextState& state);
  void act_on_panel_action(const AccessibilityPanelAction& action);

  AreaContext& app_;
  PanelsArea& panels_;
  A11yState state_;
};

}  // namespace quirelet::gui
