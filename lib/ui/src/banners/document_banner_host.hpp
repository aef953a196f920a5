#pragma once
// The banner over a document's pages, drawn by the page view: chosen again every frame from the
// document's state, and what its buttons asked for handed back to the caller.
#include <cstdint>
#include <optional>
#include <string>

#include "banners/banner_tab_state.hpp"
#include "dialogs/dialog_kinds.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

struct BannerEffects {
  bool signature_panel = false;
  std::optional<PropertiesTab> properties;
};

// Draws the banner at the cursor across the available width (nothing without one) and leaves the
// cursor under it. A changed highlight choice is written to the tab and to `highlight_setting`.
[[nodiscard]] BannerEffects draw_document_banner(ui::kit::Ui& ui, const ui::Palette& palette, BannerTabState& tab,
                                                 bool& highlight_setting, const engine::DocumentSession& session);

}  // namespace quirelet::gui
