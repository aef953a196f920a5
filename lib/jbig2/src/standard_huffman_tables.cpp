// The standard tables B.1 to B.15 of T.88 Annex B. Their trees are computed by the compiler
// from the table lines, so asking for one at run time costs a shared handle and nothing more.
#include <algorithm>
#include <array>
#include <cstddef>

#include "huffman_code_tree.hpp"
#include "quirelet/jbig2/huffman_table.hpp"

namespace quirelet::jbig2 {
namespace {

// Covers low to low + 2^range - 1 with a prefix code of the given length followed by range extra
// bits: line(0, 1, 4) covers 0 to 15, so the next line starts at 16. The code itself is not
// written here; it follows from the lengths and the line order.
constexpr HuffmanLine line(std::int32_t low, std::uint8_t prefix, std::uint8_t range) {
  return {low, prefix, range};
}
// Open-ended downwards: low is the highest value covered, one below the lowest range of the table.
constexpr HuffmanLine lower(std::int32_t low, std::uint8_t prefix) {
  return {low, prefix, 32, true, false};
}
// Open-ended upwards from low, which must be one past the last range: 272 + 2^16 = 65808 in B.1.
constexpr HuffmanLine upper(std::int32_t low, std::uint8_t prefix) {
  return {low, prefix, 32, false, false};
}
// Stands for the out-of-band signal instead of a number, so low and range are only fillers.
constexpr HuffmanLine oob(std::uint8_t prefix) {
  return {0, prefix, 0, false, true};
}

// Lines in the order of T.88: ranges, then lower range, upper range and out-of-band lines,
// which is the order the code assignment relies on.
constexpr HuffmanLine kB1[] = {line(0, 1, 4), line(16, 2, 8), line(272, 3, 16), upper(65808, 3)};
constexpr HuffmanLine kB2[] = {line(0, 1, 0),  line(1, 2, 0), line(2, 3, 0), line(3, 4, 3),
                               line(11, 5, 6), upper(75, 6),  oob(6)};
// Ranges are sorted by value, not by code length, so the first line can have one of the longest
// codes. The lower line shares its length of 8 and must stay after it.
constexpr HuffmanLine kB3[] = {line(-256, 8, 8), line(0, 1, 0),  line(1, 2, 0), line(2, 3, 0), line(3, 4, 3),
                               line(11, 5, 6),   lower(-257, 8), upper(75, 7),  oob(6)};
constexpr HuffmanLine kB4[] = {line(1, 1, 0), line(2, 2, 0),  line(3, 3, 0),
                               line(4, 4, 3), line(12, 5, 6), upper(76, 5)};
// The first range runs from -255 to 0 and meets the next at 1.
constexpr HuffmanLine kB5[] = {line(-255, 7, 8), line(1, 1, 0),  line(2, 2, 0),  line(3, 3, 0),
                               line(4, 4, 3),    line(12, 5, 6), lower(-256, 7), upper(76, 6)};
// The shortest code, 2 bits, goes to 0 to 127.
constexpr HuffmanLine kB6[] = {line(-2048, 5, 10), line(-1024, 4, 9), line(-512, 4, 8), line(-256, 4, 7),
                               line(-128, 5, 6),   line(-64, 5, 5),   line(-32, 4, 5),  line(0, 2, 7),
                               line(128, 3, 7),    line(256, 3, 8),   line(512, 4, 9),  line(1024, 4, 10),
                               lower(-2049, 6),    upper(2048, 6)};
constexpr HuffmanLine kB7[] = {line(-1024, 4, 9), line(-512, 3, 8), line(-256, 4, 7), line(-128, 5, 6),
                               line(-64, 5, 5),   line(-32, 4, 5),  line(0, 4, 5),    line(32, 5, 5),
                               line(64, 5, 6),    line(128, 4, 7),  line(256, 3, 8),  line(512, 3, 9),
                               line(1024, 3, 10), lower(-1025, 5),  upper(2048, 5)};
// The out-of-band line has a 2-bit code, as short as that of the values 0 and 1.
constexpr HuffmanLine kB8[] = {
    line(-15, 8, 3), line(-7, 9, 1),  line(-5, 8, 1),  line(-3, 9, 0),   line(-2, 7, 0), line(-1, 4, 0), line(0, 2, 1),
    line(2, 5, 0),   line(3, 6, 0),   line(4, 3, 4),   line(20, 6, 1),   line(22, 4, 4), line(38, 4, 5), line(70, 5, 6),
    line(134, 5, 7), line(262, 6, 7), line(390, 7, 8), line(646, 6, 10), lower(-16, 9),  upper(1670, 9), oob(2)};
// Matches B.8 line by line with one more range bit, except that the 2-bit line for 0 and 1 becomes
// two 3-bit lines, for -1 to 0 and 1 to 2.
constexpr HuffmanLine kB9[] = {line(-31, 8, 4), line(-15, 9, 2), line(-11, 8, 2), line(-7, 9, 1),    line(-5, 7, 1),
                               line(-3, 4, 1),  line(-1, 3, 1),  line(1, 3, 1),   line(3, 5, 1),     line(5, 6, 1),
                               line(7, 3, 5),   line(39, 6, 2),  line(43, 4, 5),  line(75, 4, 6),    line(139, 5, 7),
                               line(267, 5, 8), line(523, 6, 8), line(779, 7, 9), line(1291, 6, 11), lower(-32, 9),
                               upper(3339, 9),  oob(2)};
constexpr HuffmanLine kB10[] = {line(-21, 7, 4), line(-5, 8, 0),    line(-4, 7, 0),    line(-3, 5, 0),  line(-2, 2, 2),
                                line(2, 5, 0),   line(3, 6, 0),     line(4, 7, 0),     line(5, 8, 0),   line(6, 2, 6),
                                line(70, 5, 5),  line(102, 6, 5),   line(134, 6, 6),   line(198, 6, 7), line(326, 6, 8),
                                line(582, 6, 9), line(1094, 6, 10), line(2118, 7, 11), lower(-22, 8),   upper(4166, 8),
                                oob(2)};
// Without a lower line, values below 1 have no code. The same holds for B.4, B.12 and B.13.
constexpr HuffmanLine kB11[] = {line(1, 1, 0),  line(2, 2, 1),  line(4, 4, 0),  line(5, 4, 1),  line(7, 5, 1),
                                line(9, 5, 2),  line(13, 6, 2), line(17, 7, 2), line(21, 7, 3), line(29, 7, 4),
                                line(45, 7, 5), line(77, 7, 6), upper(141, 7)};
constexpr HuffmanLine kB12[] = {line(1, 1, 0),  line(2, 2, 0),  line(3, 3, 1),  line(5, 5, 0),  line(6, 5, 1),
                                line(8, 6, 1),  line(10, 7, 0), line(11, 7, 1), line(13, 7, 2), line(17, 7, 3),
                                line(25, 7, 4), line(41, 8, 5), upper(73, 8)};
constexpr HuffmanLine kB13[] = {line(1, 1, 0),  line(2, 3, 0),  line(3, 4, 0),  line(4, 5, 0),  line(5, 4, 1),
                                line(7, 3, 3),  line(15, 6, 1), line(17, 6, 2), line(21, 6, 3), line(29, 6, 4),
                                line(45, 6, 5), line(77, 7, 6), upper(141, 7)};
// Only -2 to 2 can be coded: there are no extra bits and no open-ended lines.
constexpr HuffmanLine kB14[] = {line(-2, 3, 0), line(-1, 3, 0), line(0, 1, 0), line(1, 3, 0), line(2, 3, 0)};
// Symmetric around zero: the ranges cover -24 to 24, and the two open-ended lines take the rest.
constexpr HuffmanLine kB15[] = {line(-24, 7, 4), line(-8, 6, 2), line(-4, 5, 1), line(-2, 4, 0), line(-1, 3, 0),
                                line(0, 1, 0),   line(1, 3, 0),  line(2, 4, 0),  line(3, 5, 1),  line(5, 6, 2),
                                line(9, 7, 4),   lower(-25, 7),  upper(25, 7)};

// The node count must be a constant before tree can name its array type, so the tree is built once
// just to be counted.
template <std::size_t N>
constexpr std::size_t tree_size(const HuffmanLine (&lines)[N]) {
  return detail::build_code_tree(lines).nodes.size();
}

// Size must come from tree_size for the same lines: a smaller one would make the copy overrun the
// array, a larger one would leave blank nodes at the end.
template <std::size_t Size, std::size_t N>
constexpr std::array<HuffmanNode, Size> tree(const HuffmanLine (&lines)[N]) {
  const detail::TreeBuildResult built = detail::build_code_tree(lines);
  std::array<HuffmanNode, Size> nodes{};
  std::copy(built.nodes.begin(), built.nodes.end(), nodes.begin());
  return nodes;
}

// Every table of Annex B is a complete prefix code: each internal node has both children. A
// mistyped line would leave a hole or a clash, and the build stops here.
template <std::size_t N>
constexpr bool builds_cleanly(const HuffmanLine (&lines)[N]) {
  const detail::TreeBuildResult built = detail::build_code_tree(lines);
  if (built.fault != detail::TreeBuildFault::None) return false;
  for (const HuffmanNode& node : built.nodes) {
    // Child index 0 means no child. This catches tables whose codes do not clash but leave some
    // bit pattern without a meaning.
    if (!node.leaf && (node.child[0] == 0 || node.child[1] == 0)) return false;
  }
  return true;
}

// The assertion comes first so that a bad line is reported by name before its tree is used.
#define QUIRELET_STANDARD_TREE(name, lines)                   \
  static_assert(builds_cleanly(lines), "bad standard table"); \
  constexpr auto name = tree<tree_size(lines)>(lines)
// B.1 has code lengths 1, 2, 3 and 3: 1/2 + 1/4 + 1/8 + 1/8 = 1, so the code is complete, and its
// 4 leaves need 7 nodes.
QUIRELET_STANDARD_TREE(kTreeB1, kB1);
QUIRELET_STANDARD_TREE(kTreeB2, kB2);
QUIRELET_STANDARD_TREE(kTreeB3, kB3);
QUIRELET_STANDARD_TREE(kTreeB4, kB4);
QUIRELET_STANDARD_TREE(kTreeB5, kB5);
QUIRELET_STANDARD_TREE(kTreeB6, kB6);
QUIRELET_STANDARD_TREE(kTreeB7, kB7);
QUIRELET_STANDARD_TREE(kTreeB8, kB8);
QUIRELET_STANDARD_TREE(kTreeB9, kB9);
QUIRELET_STANDARD_TREE(kTreeB10, kB10);
QUIRELET_STANDARD_TREE(kTreeB11, kB11);
QUIRELET_STANDARD_TREE(kTreeB12, kB12);
QUIRELET_STANDARD_TREE(kTreeB13, kB13);
QUIRELET_STANDARD_TREE(kTreeB14, kB14);
QUIRELET_STANDARD_TREE(kTreeB15, kB15);
#undef QUIRELET_STANDARD_TREE

// The position is the lookup key: table B.n must sit at index n - 1. The spans refer to the
// constant arrays above, which last for the whole run.
constexpr std::array<std::span<const HuffmanNode>, 15> kStandardTrees = {
    kTreeB1, kTreeB2,  kTreeB3,  kTreeB4,  kTreeB5,  kTreeB6,  kTreeB7, kTreeB8,
    kTreeB9, kTreeB10, kTreeB11, kTreeB12, kTreeB13, kTreeB14, kTreeB15};

// A complete binary tree with n leaves has 2n - 1 nodes. B.9 has the most lines, 22, and so
// reaches 43.
static_assert(kTreeB6.size() <= 43 && kTreeB8.size() <= 43 && kTreeB9.size() <= 43 && kTreeB10.size() <= 43);

}  // namespace

// Numbers outside 1 to 15 are clamped, not refused: 0 gives B.1 and 20 gives B.15. A table is
// created on its first request and kept in its slot, so later calls return the same one. The
// result is a reference to that slot; copy the handle to keep the table beyond the slot's
// lifetime.
const SharedHuffmanTable& StandardHuffmanTables::get(int number) {
  const auto index = static_cast<std::size_t>(std::clamp(number, 1, 15) - 1);
  if (!slots_[index]) slots_[index] = std::make_shared<const HuffmanTable>(kStandardTrees[index]);
  return slots_[index];
}

}  // namespace quirelet::jbig2
