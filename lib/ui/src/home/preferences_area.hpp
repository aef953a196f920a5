#pragma once
// The Preferences dialog. Each control writes straight into the value it shows, so a change is
// seen at once and stays however the dialog closes: there is no copy to cancel. The settings
// record is written by the periodic and the final save; the date settings are the engine's own,
// and the certificate store's password is the signing area's, kept for this run only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "quirelet/ui/settings/settings_record.hpp"
#include "signing/signing_area.hpp"

namespace quirelet::ui::kit {
class ChoiceList;
}  // namespace quirelet::ui::kit

namespace quirelet::gui {

// The language dates are written in: the engine's stored one, else the interface's.
[[nodiscard]] std::optional<std::string> sample_date_language(const engine::Engine& engine);
// One date-format choice: today written with `pattern` in that language (nothing when the pattern
// does not read), three spaces and the pattern.
[[nodiscard]] std::string date_format_choice_label(const engine::Engine& engine, std::string_view pattern);
// The "Language" choice of the dates: the interface's, or one of the engine's date languages.
void date_language_combo(ui::kit::Ui& ui, engine::Engine& engine, float width);

class PreferencesArea {
 public:
  PreferencesArea(AreaContext& app, ui::GuiSettings& settings, std::string& author_name, SigningArea& signing)
      : app_(app), settings_(settings), author_name_(author_name), signing_(signing) {}

  // The dialog's body in the dialog host's frame; "OK" closes it, every choice already in effect.
  void draw(DialogOutcome& outcome, const ui::Palette& palette, float width);

 private:
  // The three zoom choices and the custom zoom number, which fills the row up to the body's
  // right edge `right` (window x).
  void default_zoom_row(float right);
  void date_pattern_row(std::uint32_t muted);
  void fill_sign_dates_row();
  // The lines of the row's drop-down, one per preset pattern, `current` marked; choosing one
  // stores it and gives the pattern field the stored pattern again.
  void fill_sign_date_choices(std::string_view current, ui::kit::ChoiceList& list);

  AreaContext& app_;
  ui::GuiSettings& settings_;
  // The comment tools' author name, which the record stores beside its own values.
  std::string& author_name_;
  SigningArea& signing_;
  // The date pattern as typed while it may differ from the engine's. Named as the Preferences
  // dialog names it; the description of the settings rows calls it date_pattern_edit.
  std::optional<std::string> date_pattern_edit_;
};

}  // namespace quirelet::gui
