/*
 * Finds out whether the desktop prefers a dark or a light look, and can watch that for changes.
 * Three sources are asked in turn: the GTK_THEME variable, the desktop portal through gdbus, and
 * the GTK settings files; the first that gives more than Unknown decides. The theme_from functions
 * for names, replies and settings work on text alone, apart from the code that fetches it.
 * DesktopThemeWatch repeats the whole reading on its own thread and shares the result and the stop
 * flag with its owner under one mutex.
 */
#include "quirelet/platform/desktop_theme.hpp"

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "quirelet/platform/child_process.hpp"
#include "quirelet/platform/file_dialog.hpp"

namespace quirelet::platform {
namespace {

// Returns a view into the caller's text, valid as long as that text. The casts matter because
// isspace is undefined for negative char values, which bytes above 127 can be.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.remove_suffix(1);
  return text;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An empty variable counts as unset, so callers go on to their next source.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// gdbus waits for its answer at most this long; a desktop without a portal answers at once.
constexpr std::chrono::milliseconds kPortalWait{1500};

std::optional<std::string> portal_reply() {
  const auto gdbus = find_on_path("gdbus");
  if (!gdbus) return std::nullopt;
  auto child = ChildProcess::start(
      *gdbus, {"call", "--session", "--timeout", "1", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
               "/org/freedesktop/portal/desktop", "--method", "org.freedesktop.portal.Settings.Read",
               "org.freedesktop.appearance", "color-scheme"});
  if (!child) return std::nullopt;
  // gdbus is told to give up after 1 second, so it normally ends by itself before these 1500 ms
  // are over; killing it is the fallback.
  const auto deadline = std::chrono::steady_clock::now() + kPortalWait;
  while (true) {
    auto ended = child->poll();
    if (!ended) return std::nullopt;
    if (*ended) {
      // A missing portal or setting makes gdbus fail; no reply then sends read_desktop_theme on to
      // the settings files.
      if ((*ended)->signal || (*ended)->exit_code != 0) return std::nullopt;
      return child->take_output();
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      (void)child->terminate();
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The user's GTK settings files, newest GTK first.
DesktopTheme theme_from_settings_files() {
  std::string config;
  if (auto folder = environment("XDG_CONFIG_HOME")) {
    config = *folder;
  } else if (auto home = environment("HOME")) {
    config = *home + "/.config";
  } else {
    return DesktopTheme::Unknown;
  }
  // A file that is missing or says nothing about the theme does not end the search; the next
  // version's file is tried.
  for (const char* version : {"gtk-4.0", "gtk-3.0"}) {
    std::ifstream file(config + "/" + version + "/settings.ini");
    if (!file) continue;
    std::ostringstream text;
    text << file.rdbuf();
    const DesktopTheme theme = theme_from_gtk_settings(text.str());
    if (theme != DesktopTheme::Unknown) return theme;
  }
  return DesktopTheme::Unknown;
}

}  // namespace

DesktopTheme theme_from_gtk_theme_name(std::string_view name) {
  const std::string theme = lowered(trimmed(name));
  if (theme.empty()) return DesktopTheme::Unknown;
  // "Adwaita-dark" and "Adwaita:dark" are dark in any letter case. Every other name that is not
  // blank counts as light, so Unknown is left for an empty name.
  const bool dark = theme.ends_with("-dark") || theme.ends_with(":dark");
  return dark ? DesktopTheme::Dark : DesktopTheme::Light;
}

// Takes the number after the type's name: in "(<<uint32 1>>,)" the rest starts with "1>>", the
// digits give "1", and the result is Dark. A 0, meaning no preference, gives Unknown.
DesktopTheme theme_from_portal_reply(std::string_view reply) {
  constexpr std::string_view kType = "uint32";
  const std::size_t at = reply.find(kType);
  if (at == std::string_view::npos) return DesktopTheme::Unknown;
  std::string_view rest = trimmed(reply.substr(at + kType.size()));
  // The whole run of digits is taken before comparing, so 10 is not mistaken for 1.
  std::size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])) != 0) ++digits;
  const std::string_view value = rest.substr(0, digits);
  if (value == "1") return DesktopTheme::Dark;
  if (value == "2") return DesktopTheme::Light;
  return DesktopTheme::Unknown;
}

DesktopTheme theme_from_gtk_settings(std::string_view text) {
  std::optional<bool> prefer_dark;
  DesktopTheme named = DesktopTheme::Unknown;
  std::size_t start = 0;
  // After the last line `start` becomes text.size() + 1, which ends the loop; a text without a
  // closing line break still has its last line read.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    const std::size_t equals = line.find('=');
    // Section headings such as "[Settings]" have no equals sign and drop out here, so keys count
    // whatever section they stand in. When a key is repeated, the last one wins.
    if (line.empty() || line.front() == '#' || line.front() == ';' || equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string value = lowered(trimmed(line.substr(equals + 1)));
    if (key == "gtk-application-prefer-dark-theme") {
      prefer_dark = value == "true" || value == "1";
    } else if (key == "gtk-theme-name") {
      std::string_view name = value;
      // A pair of quotes around the name is removed, or the "-dark" ending would not be found. The
      // size check keeps a single quote from passing as a pair.
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      named = theme_from_gtk_theme_name(name);
    }
  }
  // An explicit wish for dark comes first, then the theme's name. A false setting means light only
  // when no name is given: "Adwaita-dark" with the setting at 0 is still Dark. An absent setting
  // does not equal true.
  if (prefer_dark == true) return DesktopTheme::Dark;
  if (named != DesktopTheme::Unknown) return named;
  return prefer_dark ? DesktopTheme::Light : DesktopTheme::Unknown;
}

DesktopTheme read_desktop_theme() {
  if (auto forced = environment("GTK_THEME")) {
    const DesktopTheme theme = theme_from_gtk_theme_name(*forced);
    if (theme != DesktopTheme::Unknown) return theme;
  }
  if (auto reply = portal_reply()) {
    const DesktopTheme theme = theme_from_portal_reply(*reply);
    if (theme != DesktopTheme::Unknown) return theme;
  }
  return theme_from_settings_files();
}

DesktopThemeWatch::~DesktopThemeWatch() {
  {
    // Set under the mutex, so the thread cannot check the flag, miss the change and then sleep
    // through the notification. The block releases the lock before the join, because the thread
    // needs it to finish.
    const std::scoped_lock lock(shared_->mutex);
    shared_->stop = true;
  }
  shared_->wake.notify_all();
  // Waits for a reading or a callback in progress to end, so the destructor can take as long as
  // they do.
  if (thread_.joinable()) (void)thread_.join();
}

std::error_code DesktopThemeWatch::start(std::function<void()> changed, std::chrono::milliseconds interval) {
  // A watch that is already running keeps its first callback and interval; the new ones are
  // ignored.
  if (thread_.joinable()) return {};
  auto spawned = Thread::spawn("desktop-theme", Thread::kDefaultStackSize,
                               [shared = shared_, changed = std::move(changed), interval] {
                                 // Makes the first reading call `changed` even when it equals the
                                 // value `latest` started with.
                                 bool first = true;
                                 while (true) {
                                   // Read without the lock: the portal can take over a second, and
                                   // latest() and the destructor would have to wait that long.
                                   const DesktopTheme theme = read_desktop_theme();
                                   std::unique_lock lock(shared->mutex);
                                   if (shared->stop) return;
                                   const bool differs = first || theme != shared->latest;
                                   // Stored before the callback, so `changed` finds the new theme
                                   // through latest().
                                   shared->latest = theme;
                                   first = false;
                                   if (differs && changed) {
                                     // The callback runs unlocked, because latest() takes the same
                                     // mutex and would deadlock inside it.
                                     lock.unlock();
                                     changed();
                                     lock.lock();
                                   }
                                   // The condition is checked before sleeping, so a stop requested
                                   // during the callback ends the thread at once.
                                   if (shared->wake.wait_for(lock, interval, [&] { return shared->stop; })) return;
                                 }
                               });
  if (!spawned) return spawned.error();
  thread_ = std::move(*spawned);
  return {};
}

DesktopTheme DesktopThemeWatch::latest() const {
  const std::scoped_lock lock(shared_->mutex);
  return shared_->latest;
}

}  // namespace quirelet::platform
