#pragma once
// The Rotate Pages form: the turn, which pages (all, the selection or a range), and filters by
// page number parity and by orientation; the pages it picks in a document.
#include <array>
#include <cstdint>
#include <vector>

#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

enum class RotateScope : std::uint8_t { All, Selection, Range };

struct RotateDialogState {
  std::uint32_t rotate_degrees = 90;  // 90 clockwise, 180, 270 counterclockwise
  std::uint64_t rotate_from_page = 1;
  std::uint64_t rotate_to_page = 1;
  RotateScope rotate_page_choice = RotateScope::All;
  std::uint8_t rotate_parity = 0;       // 0 even and odd, 1 even only, 2 odd only
  std::uint8_t rotate_orientation = 0;  // 0 both, 1 landscape only, 2 portrait only

  // Zero-based indices of the pages chosen, in page order; `selection` holds zero-based pages.
  [[nodiscard]] std::vector<std::uint64_t> pages(const std::vector<render::PageInfo>& document_pages,
                                                 const std::vector<std::uint64_t>& selection) const;
};

inline constexpr std::array<std::pair<const char*, std::uint32_t>, 3> kDirections = {
    {{"Clockwise 90 degrees", 90}, {"Counterclockwise 90 degrees", 270}, {"180 degrees", 180}}};
inline constexpr std::array<const char*, 3> kParities = {"Even and Odd Pages", "Even Pages Only", "Odd Pages Only"};
inline constexpr std::array<const char*, 3> kOrientations = {"Landscape and Portrait Pages", "Landscape Pages",
                                                             "Portrait Pages"};

}  // namespace quirelet::gui
