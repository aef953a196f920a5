#pragma once
// The page marks: the header and footer, watermark and background dialog that Add, Update and
// Bates numbering open, the Remove commands that take a kind of mark off every page, and the
// stamp the dialog's OK applies. It keeps the dialog's settings for the whole run, across
// documents, and reaches the window through its context.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "page_dialogs/page_marks_rules.hpp"

namespace quirelet::gui {

class PageMarksArea {
 public:
  explicit PageMarksArea(AreaContext& app) : app_(app) {}

  // "edit.header_footer", "edit.watermark" and "edit.background" with their ".update" and
  // ".remove", and "edit.bates"; false for other ids.
  bool run_command(std::string_view id);
  void draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Stamps the active document as the dialog's OK confirmed.
  void apply_dialog();
  // "Add Watermark", "Update Background", ... for the kind the dialog shows, translated.
  [[nodiscard]] std::string title() const { return marks_title(state_); }
  [[nodiscard]] nlohmann::json report() const;

 private:
  // Browse…: the picture file of a watermark or background, read whole.
  void pick_file();
  // The picker's answer, taken only while the dialog it was asked for (`generation`) is open.
  void apply_picked_mark_file(std::uint64_t generation, const std::vector<std::string>& paths);

  AreaContext& app_;
  MarksDialogState state_;
};

}  // namespace quirelet::gui
