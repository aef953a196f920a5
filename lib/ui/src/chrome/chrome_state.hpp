#pragma once
// What the window's chrome keeps between frames: the workspace mode and the tools panel it
// opens, the command palette, the display theme and the status notice's countdown.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/progress_card.hpp"
#include "chrome/palette_search.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

enum class WorkspaceMode : std::uint8_t { All = 0, Read = 1, Edit = 2, Convert = 3, Sign = 4 };

struct WorkspaceModeInfo {
  WorkspaceMode mode;
  std::string_view label;
  // The tool the tools panel opens on, if any.
  std::optional<std::string_view> tool;
  // The mode's name in reports and settings.
  std::string_view key;
};

inline constexpr WorkspaceModeInfo kWorkspaceModes[] = {
    {WorkspaceMode::All, "All tools", std::nullopt, "all"}, {WorkspaceMode::Read, "Read", std::nullopt, "read"},
    {WorkspaceMode::Edit, "Edit", "edit", "edit"},          {WorkspaceMode::Convert, "Convert", "export", "convert"},
    {WorkspaceMode::Sign, "E-Sign", "fill_sign", "sign"},
};

// The theme choice, under the name the settings record and the application state give it.
enum class ThemePreference : std::uint8_t { System = 0, Light = 1, Dark = 2 };

struct ThemeMenuEntry {
  ThemePreference preference;
  std::string_view label;
  std::string_view command;
  // The preference's name in reports and settings.
  std::string_view key;
};

inline constexpr ThemeMenuEntry kThemeMenuEntries[] = {
    {ThemePreference::System, "Use system setting", "view.theme.system", "System"},
    {ThemePreference::Light, "Light gray", "view.theme.light", "Light"},
    {ThemePreference::Dark, "Dark gray", "view.theme.dark", "Dark"},
};

[[nodiscard]] const ThemeMenuEntry& theme_menu_entry(ThemePreference preference);

struct ChromeState {
  WorkspaceMode workspace_mode = WorkspaceMode::All;
  // The mode a start-up or control option chose: documents opened later keep the window in it
  // instead of switching to the default mode.
  std::optional<WorkspaceMode> option_workspace_mode;
  // Set by the `tools` option; nothing draws from it yet.
  bool tools_collapsed = false;
  bool tools_panel_open = true;
  std::optional<std::string> selected_tool_id;
  // The list of all tools shows every entry, not only the first ones.
  bool catalogue_expanded = false;

  bool palette_open = false;
  std::string palette_query;
  // The palette's search field had the keyboard focus last frame.
  bool palette_field_focused = false;

  ThemePreference theme_preference = ThemePreference::System;
  // The dark palette is the one in use (the dark theme flag, named as the application state names
  // it); it follows from the preference and the desktop.
  bool dark_mode = false;
  // The desktop's wish as of the last frame: dark, light, or nothing said.
  std::optional<bool> system_dark;
  // The active document alone fills the screen.
  bool full_screen = false;
  // Where the window stands on the screen as of this frame, for the control channel.
  struct WindowPlace {
    std::array<int, 2> position{};
    std::array<int, 2> size{};
    bool maximised = false;
  };
  WindowPlace window;
  // The theme installed in the toolkit, once one is.
  std::optional<bool> installed_dark;

  // When the current notice was first drawn, in seconds of the input clock; 0 before that.
  double status_time = 0;
  // The tab strip: its scroll offset and maximum of the last frame, an offset a scroll button
  // asked for (applied on the next frame), and what was active then, to bring a newly active tab
  // into view once.
  struct TabStripScroll {
    float offset = 0;
    float max_offset = 0;
  };
  TabStripScroll tab_strip_scroll;
  std::optional<float> pending_tab_scroll;
  struct TabStripFocus {
    std::optional<std::size_t> active;
    std::size_t tabs = 0;
    bool combine_shown = false;
    friend bool operator==(const TabStripFocus&, const TabStripFocus&) = default;
  };
  std::optional<TabStripFocus> tab_strip_focus;

  // The running background job's report; its owner sets and clears it, and reads and clears
  // the cancel request that the card's Cancel button makes.
  std::optional<JobProgress> job_progress;
  bool job_cancel_requested = false;
  GlidingValue job_shown{0.3};
  // The card's height in the current frame, 0 while none shows.
  float status_card_height = 0;

  // The command the chrome last ran, for the state report.
  std::string last_command;
};

// Whether the dark palette is wanted: a fixed choice decides alone; following the system takes
// the desktop's wish, and keeps `current` while the desktop says nothing.
[[nodiscard]] inline bool theme_is_dark(ThemePreference preference, std::optional<bool> system_dark, bool current) {
  if (preference == ThemePreference::Dark) return true;
  if (preference == ThemePreference::Light) return false;
  return system_dark.value_or(current);
}

// Takes the user's choice and the palette it gives at once; the next frame installs it in the
// toolkit, even when the palette did not change.
void set_theme_preference(ChromeState& chrome, ThemePreference preference);

}  // namespace quirelet::gui
