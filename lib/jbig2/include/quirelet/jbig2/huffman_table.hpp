#pragma once
// Huffman code tables of T.88 Annex B: the fifteen standard tables B.1 to B.15, tables carried
// in Tables segments, and tables built at run time (the symbol ID table of a text region).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quirelet/jbig2/error.hpp"

namespace quirelet::jbig2 {

class Jbig2Reader;

// One line of a code table as handed to the builder.
struct HuffmanLine {
  std::int32_t range_low = 0;
  std::uint8_t prefix_length = 0;  // 0: the line gets no code
  std::uint8_t range_length = 0;
  bool lower_range = false;  // decodes range_low minus the offset
  bool out_of_band = false;  // decodes to OOB
};

// A node of the code tree. Internal nodes use `child` (0 = no child, the root is never a
// child); leaves use the range fields.
struct HuffmanNode {
  std::uint32_t child[2] = {0, 0};
  std::int32_t range_low = 0;
  std::uint8_t range_length = 0;
  bool leaf = false;
  bool lower_range = false;
  bool out_of_band = false;
};

// A decoded table value; nullopt is the out-of-band value (OOB).
using HuffmanValue = std::optional<std::int32_t>;

class HuffmanTable;
using SharedHuffmanTable = std::shared_ptr<const HuffmanTable>;

// A binary code tree, shared by reference counting between the context that keeps it and the
// decoders that use it. Standard tables view trees the compiler built; others own their nodes.
class HuffmanTable {
 public:
  // Assigns codes by T.88 B.3 (lines with prefix length 0 get none) and builds the tree.
  // Failures: prefix length above 32 (HuffmanError 5), a code space that overflows
  // (HuffmanError 0), a code that runs through another code's leaf (HuffmanError 4).
  [[nodiscard]] static Jbig2Result<SharedHuffmanTable> build(std::span<const HuffmanLine> lines);

  // Reads one value, most significant bit first. Bits running out inside the prefix:
  // UnexpectedEof; a code that leads nowhere, or range bits running out: HuffmanError 0.
  // Values wrap in 32-bit arithmetic.
  [[nodiscard]] Jbig2Result<HuffmanValue> decode(Jbig2Reader& reader) const;

  [[nodiscard]] std::span<const HuffmanNode> nodes() const noexcept { return nodes_; }

  // Wraps a tree that lives for the whole program (the standard tables).
  explicit HuffmanTable(std::span<const HuffmanNode> static_nodes) noexcept : nodes_(static_nodes) {}
  explicit HuffmanTable(std::vector<HuffmanNode> nodes) noexcept : owned_(std::move(nodes)), nodes_(owned_) {}
  HuffmanTable(const HuffmanTable&) = delete;
  HuffmanTable& operator=(const HuffmanTable&) = delete;

 private:
  std::vector<HuffmanNode> owned_;
  std::span<const HuffmanNode> nodes_;
};

// The lines of a Tables segment (T.88 B.2) in the order the code assignment needs: normal
// lines, lower range, upper range, out-of-band. Fewer than 9 bytes: UnexpectedEof; every
// other fault (data ending, a range length above 63, ranges leaving 32 bits): HuffmanError 0.
[[nodiscard]] Jbig2Result<std::vector<HuffmanLine>> read_table_segment(std::span<const std::uint8_t> data);

// The fifteen slots for B.1 to B.15 of one decode (slot 0 is B.1). A table is made on first
// request and shared with every later user; the slots are released with their owner.
class StandardHuffmanTables {
 public:
  // Table B.`number`; `number` must be 1 to 15.
  [[nodiscard]] const SharedHuffmanTable& get(int number);

 private:
  std::array<SharedHuffmanTable, 15> slots_;
};

// Table B.`number` (1 to 15) from the slots of a decode, made on first request.
[[nodiscard]] inline const SharedHuffmanTable& standard_table(StandardHuffmanTables& tables, int number) {
  return tables.get(number);
}

}  // namespace quirelet::jbig2
