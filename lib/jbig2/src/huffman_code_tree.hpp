#pragma once
// Code assignment of T.88 B.3 and the code tree built from it. Written as constexpr so the
// fifteen standard tables are trees computed by the compiler, and the same code builds the
// tables that arrive in Tables segments and text region headers at run time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/jbig2/huffman_table.hpp"

namespace quirelet::jbig2::detail {

// Why a build failed; mapped onto the HuffmanError codes by the caller.
enum class TreeBuildFault : std::uint8_t { None, Malformed, PrefixCollision, PrefixTooLong };

struct TreeBuildResult {
  std::vector<HuffmanNode> nodes;
  TreeBuildFault fault = TreeBuildFault::None;
};

constexpr std::uint32_t kMaxPrefixLength = 32;

constexpr TreeBuildResult build_code_tree(std::span<const HuffmanLine> lines) {
  TreeBuildResult result;
  std::uint32_t max_length = 0;
  for (const HuffmanLine& line : lines) max_length = line.prefix_length > max_length ? line.prefix_length : max_length;
  if (max_length > kMaxPrefixLength) {
    result.fault = TreeBuildFault::PrefixTooLong;
    return result;
  }
  std::uint32_t length_count[kMaxPrefixLength + 1] = {};
  for (const HuffmanLine& line : lines) ++length_count[line.prefix_length];
  length_count[0] = 0;

  // Codes by line index; only lines with a prefix length get one.
  std::vector<std::uint32_t> codes(lines.size(), 0);
  std::int64_t first_code = 0;
  for (std::uint32_t length = 1; length <= max_length; ++length) {
    const std::int64_t sum = first_code + length_count[length - 1];
    if (sum > INT32_MAX) {  // negative as a signed 32-bit value: the lengths over-fill the code space
      result.fault = TreeBuildFault::Malformed;
      return result;
    }
    first_code = sum * 2;
    std::uint64_t code = static_cast<std::uint64_t>(first_code);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].prefix_length != length) continue;
      if (code >= 0xFFFFFFFFu) {
        result.fault = TreeBuildFault::Malformed;
        return result;
      }
      codes[i] = static_cast<std::uint32_t>(code++);
    }
  }

  result.nodes.push_back(HuffmanNode{});  // the root, internal and childless
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const HuffmanLine& line = lines[i];
    if (line.prefix_length == 0) continue;
    std::uint32_t node = 0;
    for (std::uint32_t bit_index = line.prefix_length; bit_index-- > 0;) {
      if (result.nodes[node].leaf) {
        result.fault = TreeBuildFault::PrefixCollision;
        return result;
      }
      const std::uint32_t bit = (codes[i] >> bit_index) & 1u;
      std::uint32_t child = result.nodes[node].child[bit];
      if (child == 0) {
        child = static_cast<std::uint32_t>(result.nodes.size());
        result.nodes.push_back(HuffmanNode{});
        result.nodes[node].child[bit] = child;
      }
      node = child;
    }
    HuffmanNode leaf{};
    leaf.leaf = true;
    leaf.range_low = line.range_low;
    leaf.range_length = line.range_length;
    leaf.lower_range = line.lower_range;
    leaf.out_of_band = line.out_of_band;
    result.nodes[node] = leaf;
  }
  return result;
}

}  // namespace quirelet::jbig2::detail
