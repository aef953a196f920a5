#pragma once
// The Print dialog: its settings for the whole run, its drawing with the preview, and the
// print-ready PDF its primary button sends to the printer or saves. It reaches the rest of the
// window through its context only.
#include <nlohmann/json.hpp>
#include <string>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "page_dialogs/print_rules.hpp"

namespace quirelet::gui {

class PrintArea {
 public:
  explicit PrintArea(AreaContext& app) : app_(app) {}

  // "print.dialog"; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  void open_print_dialog();
  void print_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // True when the print-ready PDF was written or its save dialog started; false keeps the
  // dialog open.
  bool print_from_dialog();
  [[nodiscard]] nlohmann::json report() const;

 private:
  bool save_print_ready_pdf(const std::string& name, base::SharedBytes pdf);
  bool write_print_ready_pdf(const base::SharedBytes& pdf, const std::string& path);

  AreaContext& app_;
  PrintDialogState state_;
};

}  // namespace quirelet::gui
