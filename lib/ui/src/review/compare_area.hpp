#pragma once
// Comparing documents: the Compare Files dialog, the comparison it starts (text differences and
// areas drawn differently, shown as coloured rectangles on the new document's pages), and what the
// results panel asks for. It owns the chosen old version and the results, and reaches the window
// through its context and the side panels' state, where the results panel is shown.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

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
  // The older version the Compare Files dialog chose, if any.
  [[nodiscard]] std::optional<std::uint64_t> chosen_old_document() const { return state_.compare_old_document; }
  // Compares the texts (and the drawn pages) of two open documents and shows the differences on
  // the new one; an engine error becomes the notice.
  void compare_with(std::uint64_t old_id, std::uint64_t new_id);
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
