#pragma once
// The names reports write for how a document opens: its navigation panel, page layout and
// magnification, capitals included.
#include <string>
#include <string_view>

#include "quirelet/organize/initial_view.hpp"

namespace quirelet::automation {

[[nodiscard]] std::string_view navigation_panel_name(organize::InitialPageMode mode);
[[nodiscard]] std::string_view page_layout_name(organize::InitialPageLayout layout);
// "FitPage", or "Percent(150.0)" with the shortest decimal that reads back as the same value.
[[nodiscard]] std::string magnification_name(const organize::InitialMagnification& magnification);

}  // namespace quirelet::automation
