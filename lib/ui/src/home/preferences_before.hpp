#pragma once
// What the Preferences dialog can change, as it stood when the dialog opened: each control
// writes straight into the value it shows, so Cancel (or closing the dialog without OK) puts
// these values back.
#include <optional>
#include <string>

#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::gui {

struct PreferencesBefore {
  std::string language;
  ui::WorkspaceMode default_mode = ui::WorkspaceMode::All;
  ui::PageLayout default_layout = ui::PageLayout::Continuous;
  ui::ZoomSetting default_zoom;
  bool reopen_last_session = false;
  std::string author;
  bool flatten_fill_sign = false;
  std::string certificate_store;
  std::optional<std::string> date_format;
  std::optional<std::string> date_language;
  bool javascript_off = false;
};

[[nodiscard]] PreferencesBefore remember_preferences(const ui::GuiSettings& settings, const engine::Engine& engine);
// Puts the remembered values back and shows the interface in the remembered language again.
void restore_preferences(const PreferencesBefore& before, ui::GuiSettings& settings, engine::Engine& engine);

}  // namespace quirelet::gui
