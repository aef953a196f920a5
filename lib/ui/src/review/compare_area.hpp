#pragma once
// Comparing documents: the Compare Files dialog, the comparison it starts (text differences and
// areas drawn differently, shown as coloured rectangles on the new document's pages), and what the
// results panel asks for. It owns the chosen old version and the results, and reaches the window
// through its context and the side panels' state, where the results panel is shown.
#include <nlohmann/json.hpp>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "page_view/page_tool.hpp"
#include "panels/panels_area.hpp"
#include "review/compare_rules.hpp"

namespace quirelet::gui {

class CompareArea {
 public:
  CompareArea(AreaContext& app, PanelsArea& panels) : app_(app), panels_(panels) {}

  // "doc.compare"; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  void draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Compares the chosen older document with the active one and shows the differences on it.
  void run_comparison();
  // What the results panel draws from, and where it leaves its request of the frame.
  [[nodiscard]] CompareState& panel_state() noexcept { return state_; }
  // Carries out the results panel's request of this frame, if it made one.
  void take_panel_action();
  // The differences over the new document's pages of this frame.
  void paint_highlights(const PageToolFrame& frame);
  [[nodiscard]] nlohmann::json report() const;

 private:
  void act_on(const CompareAction& action);

  AreaContext& app_;
  PanelsArea& panels_;
  CompareState state_;
};

}  // namespace quirelet::gui
