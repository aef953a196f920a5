#pragma once
// What the Edit image section does to a picture the program added: quarter turns that keep the
// box's centre and swap its sides, flips, and the crop typed as whole percents of each side.
#include <array>
#include <cstdint>
#include <optional>

#include "quirelet/edit/added_items.hpp"

namespace quirelet::gui {

enum class ImageItemTurn : std::uint8_t { RotateCounterclockwise, RotateClockwise, FlipHorizontal, FlipVertical };

// The picture after one of the section's buttons; every field the button does not touch stays.
[[nodiscard]] edit::AddedItemKind::Image turned_image(edit::AddedItemKind::Image image, ImageItemTurn turn);

// The crop (fractions trimmed from left, bottom, right, top) as whole percents, halves away from zero.
[[nodiscard]] std::array<double, 4> crop_percents(const std::array<double, 4>& crop);

// The picture with the crop the four percents give; none when that is the crop it has.
[[nodiscard]] std::optional<edit::AddedItemKind::Image> cropped_image(edit::AddedItemKind::Image image,
                                                                      const std::array<double, 4>& percents);

}  // namespace quirelet::gui
