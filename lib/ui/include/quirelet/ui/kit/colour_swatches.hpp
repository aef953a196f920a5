#pragma once
// The ten preset colours every colour choice of the window offers, as small round swatches five
// to a row, beside whatever finer editor the panel has.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::ui::kit {

struct SwatchColour {
  std::string_view name;  // English; shown translated as the swatch's hover text
  std::array<double, 3> rgb;
};

inline constexpr std::array<SwatchColour, 10> SWATCHES = {{{"Yellow", {1.0, 0.94, 0.0}},
                                                           {"Orange", {1.0, 0.54, 0.0}},
                                                           {"Red", {0.89, 0.13, 0.13}},
                                                           {"Pink", {1.0, 0.37, 0.64}},
                                                           {"Purple", {0.54, 0.25, 0.82}},
                                                           {"Blue", {0.0, 0.47, 0.84}},
                                                           {"Light blue", {0.36, 0.75, 0.98}},
                                                           {"Green", {0.18, 0.62, 0.36}},
                                                           {"Gray", {0.5, 0.5, 0.5}},
                                                           {"Black", {0.0, 0.0, 0.0}}}};

// The preset within 0.02 of `colour` in every channel, if any.
[[nodiscard]] std::optional<std::size_t> swatch_of(const std::array<double, 3>& colour);

struct SwatchOptions {
  // Names the swatches "{row} {colour}" (both translated) where one panel has several rows of
  // them; empty names each by its colour alone.
  std::string_view row{};
  bool enabled = true;
};

// Draws the swatches for this frame, the one of `current` and the one under the pointer ringed;
// gives the preset clicked in this frame, exactly as the table holds it.
[[nodiscard]] std::optional<std::array<double, 3>> colour_swatches(Ui& ui,
                                                                   const std::optional<std::array<double, 3>>& current,
                                                                   const SwatchOptions& options = {});

}  // namespace quirelet::ui::kit
