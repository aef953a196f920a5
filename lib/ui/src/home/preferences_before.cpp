/*
 * Copies the preference values out of their two owners, the settings record and the engine, and
 * later writes them back over whatever was edited. Both functions must cover the same fields: one
 * left out of the copy would be reset to its default, one left out of the restore would keep its
 * edit.
 */
#include "home/preferences_before.hpp"

#include "quirelet/ui/text/locale.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

PreferencesBefore remember_preferences(const ui::GuiSettings& settings, const engine::Engine& engine) {
  return {.language = settings.language,
          .default_mode = settings.default_mode,
          .default_layout = settings.default_layout,
          .default_zoom = settings.default_zoom,
          .reopen_last_session = settings.reopen_last_session,
          .author = settings.author,
          .flatten_fill_sign = settings.flatten_fill_sign,
          .certificate_store = settings.certificate_store,
          .date_format = engine.date_format,
          .date_language = engine.date_language,
          .javascript_off = engine.javascript_off};
}

void restore_preferences(const PreferencesBefore& before, ui::GuiSettings& settings, engine::Engine& engine) {
  // Compared before the next line overwrites the edited language; after it the two would always be
  // equal.
  const bool language_changed = settings.language != before.language;
  settings.language = before.language;
  settings.default_mode = before.default_mode;
  settings.default_layout = before.default_layout;
  settings.default_zoom = before.default_zoom;
  settings.reopen_last_session = before.reopen_last_session;
  settings.author = before.author;
  settings.flatten_fill_sign = before.flatten_fill_sign;
  settings.certificate_store = before.certificate_store;
  // An unset format goes back as unset, so the m/d/yyyy fallback applies again.
  engine.date_format = before.date_format;
  engine.date_language = before.date_language;
  engine.javascript_off = before.javascript_off;
  if (language_changed) ui::set_current_language(ui::language_for_setting(settings.language));
}

}  // namespace quirelet::gui
