#pragma once
// The order of files on the combine screen: names compared the way people read them (digit runs
// as numbers, letters without regard to case), and the row order of each table column.
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "home/home_labels.hpp"

namespace quirelet::gui {

[[nodiscard]] std::weak_ordering natural_cmp(std::string_view a, std::string_view b);
[[nodiscard]] bool natural_path_less(const std::filesystem::path& a, const std::filesystem::path& b);

enum class CombineColumn : std::uint8_t { Name = 0, Pages = 1, Size = 2, Modified = 3, Warnings = 4 };
inline constexpr CombineColumn kCombineColumns[] = {CombineColumn::Name, CombineColumn::Pages, CombineColumn::Size,
                                                    CombineColumn::Modified, CombineColumn::Warnings};
// The column's English title: the catalogue key, and the name the control channel reports.
[[nodiscard]] std::string_view english_title(CombineColumn column) noexcept;
// The title the table header and the column menu show: the translation of the English title,
// the English title itself where the catalogue has none.
[[nodiscard]] std::string title(CombineColumn column);

// What a row is sorted by.
struct CombineSortKeys {
  std::string_view name;
  std::uint64_t pages = 0;
  std::uint64_t size = 0;
  std::optional<FileTime> modified;
  int attention_rank = 2;
};
// True when `a` sorts before `b`: the column's key in the direction, rows without a time last in
// both directions, ties in name order.
[[nodiscard]] bool combine_row_less(CombineColumn column, bool ascending, const CombineSortKeys& a,
                                    const CombineSortKeys& b);

}  // namespace quirelet::gui
