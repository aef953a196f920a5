#pragma once
// Redaction: the Mark Page Range, Find text and redact, Redaction Tool Properties and Apply
// redactions dialogs, the marks they make, and the look every new redaction mark takes (the
// Redact tool on the pages asks for its marks here). It keeps the dialogs' forms for the whole
// run and reaches the window through its context.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "review/redaction_rules.hpp"

namespace quirelet::gui {

class RedactionArea {
 public:
  explicit RedactionArea(AreaContext& app) : app_(app) {}

  // The "redact.*" commands that open the dialogs or clear the marks; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  void draw_pages_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_search_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_props_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_apply_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Carries out what the dialog of `kind` confirmed; false when it is not one of these dialogs.
  bool apply_confirmed(ModalDialog::Kind kind);
  // A redaction mark over `quads` on `page` (zero-based) in the look the properties chose, by the
  // settings' author.
  [[nodiscard]] engine::EditOperation mark(std::uint64_t page, std::vector<annot::Quad> quads) const;
  [[nodiscard]] nlohmann::json report() const;
  // One mark per match of the search, as one step; the number of matches marked.
  std::uint64_t mark_search();
  // The search dialog shows how many matches its "Mark all" marked.
  void show_search_match_count(std::uint64_t count) { forms_.search.redact_match_count = count; }

 private:
  // One mark per page of the Mark Page Range choice, as one step.
  void mark_pages_for_redaction();
  // The active tab's document; null without one.
  [[nodiscard]] const engine::DocumentSession* active_session() const;

  AreaContext& app_;
  RedactionForms forms_;
};

}  // namespace quirelet::gui
