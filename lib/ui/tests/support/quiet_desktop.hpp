#pragma once
// The desktop the theme tests start the window under: only the GTK theme they force and the
// settings files under the configuration folder they give speak of light or dark; no session bus
// answers.
#include <filesystem>
#include <map>
#include <string>

namespace quirelet::gui::testing_pages {

inline std::map<std::string, std::string> quiet_desktop(const std::filesystem::path& config,
                                                        const std::string& gtk_theme = "") {
  return {{"GTK_THEME", gtk_theme},
          {"XDG_CONFIG_HOME", config.string()},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quirelet-no-bus"}};
}

}  // namespace quirelet::gui::testing_pages
