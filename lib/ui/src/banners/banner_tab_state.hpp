#pragma once
#include <optional>
#include <string>

namespace quirelet::gui {

// What one tab keeps of its banner. The fields are highlighted from the setting on the tab's
// first frame; the dismissal lasts as long as the tab.
struct BannerTabState {
  bool banner_dismissed = false;
  std::optional<bool> highlight_fields;
  // The message shown on the last frame, for the control channel; empty without a banner.
  std::string message;
};

}  // namespace quirelet::gui
