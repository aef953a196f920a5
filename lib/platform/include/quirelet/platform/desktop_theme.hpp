#pragma once
// Whether the desktop asks for light or dark windows. Three places are asked, the first that
// answers wins: the GTK_THEME environment variable (a theme forced on this program), the desktop
// portal's colour-scheme setting (what GNOME, KDE and the other portal desktops report), and the
// user's GTK settings files. A desktop that says nothing gives Unknown, and the caller keeps
// whatever it shows.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/platform/thread.hpp"

namespace quirelet::platform {

enum class DesktopTheme : std::uint8_t { Unknown, Light, Dark };

// A GTK theme name as GTK_THEME or gtk-theme-name gives it: "Adwaita-dark" and "Adwaita:dark"
// are dark, any other name light, an empty one says nothing.
[[nodiscard]] DesktopTheme theme_from_gtk_theme_name(std::string_view name);
// The portal's answer to reading org.freedesktop.appearance color-scheme as gdbus prints it,
// "(<<uint32 1>>,)": 1 asks for dark, 2 for light, 0 (no preference) or anything else says
// nothing.
[[nodiscard]] DesktopTheme theme_from_portal_reply(std::string_view reply);
// A GTK settings.ini: gtk-application-prefer-dark-theme set to true or 1 is dark; otherwise the
// gtk-theme-name decides; a false preference without a theme name is light.
[[nodiscard]] DesktopTheme theme_from_gtk_settings(std::string_view text);

// Asks the three places now. The portal is asked through the session's gdbus program and waited
// for a second at most.
[[nodiscard]] DesktopTheme read_desktop_theme();

// Asks again every `interval` on a thread of its own, so a change of the desktop's setting is seen
// while the program runs; `changed` is called on that thread whenever the answer differs from the
// one before (the first answer included).
class DesktopThemeWatch {
 public:
  static constexpr std::chrono::milliseconds kInterval{2000};

  DesktopThemeWatch() = default;
  DesktopThemeWatch(const DesktopThemeWatch&) = delete;
  DesktopThemeWatch& operator=(const DesktopThemeWatch&) = delete;
  DesktopThemeWatch(DesktopThemeWatch&&) = delete;
  DesktopThemeWatch& operator=(DesktopThemeWatch&&) = delete;
  // Stops the thread and waits for it.
  ~DesktopThemeWatch();

  // Starts asking; a second start does nothing. Fails when the thread cannot be made.
  [[nodiscard]] std::error_code start(std::function<void()> changed, std::chrono::milliseconds interval = kInterval);
  // The latest answer; Unknown before the first.
  [[nodiscard]] DesktopTheme latest() const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    DesktopTheme latest = DesktopTheme::Unknown;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  Thread thread_;
};

}  // namespace quirelet::platform
