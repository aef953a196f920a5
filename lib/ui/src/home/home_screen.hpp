#pragma once
// The home screen, shown in the central area while no document tab is active: welcome, the
// support card, recommended tools, the pinned folders' newest PDFs, recent files and the privacy
// note. It keeps nothing between frames; what it shows comes from the home area's state.
#include <string>

#include "app/area_context.hpp"
#include "home/home_state.hpp"

namespace quirelet::gui {

// Draws the whole screen into the UI of `context`, in `palette`'s colours, as the content of the
// scrolling frame the layout step opened around it; `now` is the window's frame clock in seconds.
void HomeScreen(AreaContext& context, HomeState& home, const ui::Palette& palette, double now);

// What the central area draws inside its home frame: the home screen with the colours it hands
// over.
void home_screen_body(AreaContext& context, HomeState& home, const ui::Palette& palette, double now);

// Shows the tab that already holds the file at `path`, or opens it in a new one: a listed file
// is never open twice, since two tabs of one file would each save over the other's edits.
void open_or_focus(AreaContext& context, const std::string& path);

// Takes a folder off Home: off the pinned list, its scan and its expanded state.
void unpin_folder(HomeState& home, const std::string& folder);

}  // namespace quirelet::gui
