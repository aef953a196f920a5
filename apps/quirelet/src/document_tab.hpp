#pragma once
// One tab of the window: the engine document it shows, the page the view treats as current,
// and the page view's own state (view settings, page images, texts and requests).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "banner_tab_state.hpp"
#include "view_state.hpp"

namespace quirelet::gui {

struct DocumentTab {
  std::uint64_t document_id = 0;
  std::uint64_t current_page = 0;
  PageViewState view;
  BannerTabState banner;

  // Makes `page` current and asks the next frame to bring its top into view.
  void go_to_page(std::uint64_t page, std::uint64_t page_count);
  // A custom zoom that keeps the page point under `anchor` (screen points) where it is.
  void set_zoom(float zoom, std::array<float, 2> anchor);
  // Zooms and scrolls so that a screen rectangle fills the view.
  void zoom_to_rect(ViewRect area);
};

}  // namespace quirelet::gui
