#pragma once
// The banner over a document's pages, drawn by the page view: chosen again every frame from the
// document's state, and what its buttons asked for handed back to the caller.
#include <cstdint>
#include <optional>
#include <string>

#include "dialog_kinds.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// What one tab keeps of its banner. The fields are highlighted from the setting on the tab's
// first frame; the dismissal lasts as long as the tab.
struct BannerTabState {
  bool dismissed = false;
  std::optional<bool> highlight_fields;
  // The message shown on the last frame, for the control channel; empty without a banner.
  std::string message;
};

// The state of the tab showing `document_id`. Document ids are never reused, so a tab opened
// again on the same file starts afresh.
[[nodiscard]] BannerTabState& banner_tab_state(std::uint64_t document_id);

struct BannerEffects {
  bool signature_panel = false;
  std::optional<PropertiesTab> properties;
};

// Draws the banner at the cursor across the available width (nothing without one) and leaves the
// cursor under it. A changed highlight choice is written to the tab and to `highlight_setting`.
[[nodiscard]] BannerEffects draw_document_banner(ui::kit::Ui& ui, const ui::Palette& palette, BannerTabState& tab,
                                                 bool& highlight_setting, const engine::DocumentSession& session);

}  // namespace quirelet::gui
