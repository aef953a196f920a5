// Which Huffman tables a text region reads with (T.88 7.4.3.1.6).
#include "quirelet/jbig2/text_region.hpp"

namespace quirelet::jbig2 {
namespace {

constexpr std::uint8_t kBadSelection = 1;
constexpr std::uint8_t kNoUserTable = 2;
// In the two-bit fields 3 asks for a user table; the one-bit field for rsize uses 1 instead.
constexpr std::uint8_t kUserSelection = 3;

// Hands out the standard table of a selection or the next user table.
class TableChooser {
 public:
  // Keeps only a view of the user tables and a reference to the standard ones, so both must
  // outlive the chooser.
  TableChooser(std::span<const SharedHuffmanTable> user_tables, StandardHuffmanTables& standard) noexcept
      : user_tables_(user_tables), standard_(standard) {}

  // `standard_numbers[s]` is the table B.n for selection s, 0 where the selection is refused;
  // `user_selection` is the value that asks for a user table.
  Jbig2Result<SharedHuffmanTable> pick(std::uint8_t selection, std::span<const int> standard_numbers,
                                       std::uint8_t user_selection) {
    // This test comes before the lookup because the user value has no entry in the number arrays.
    // Each user table is handed out once, in order.
    if (selection == user_selection) {
      if (next_user_ >= user_tables_.size()) return fail(Jbig2ErrorKind::HuffmanError, kNoUserTable);
      return user_tables_[next_user_++];
    }
    // With kRefinementTables, selection 1 gives table 15, while selection 2 finds a 0 and fails.
    if (selection >= standard_numbers.size() || standard_numbers[selection] == 0) {
      return fail(Jbig2ErrorKind::HuffmanError, kBadSelection);
    }
    return standard_table(standard_, standard_numbers[selection]);
  }

 private:
  std::span<const SharedHuffmanTable> user_tables_;
  StandardHuffmanTables& standard_;
  std::size_t next_user_ = 0;
};

constexpr int kFsTables[] = {6, 7, 0};
constexpr int kDsTables[] = {8, 9, 10};
constexpr int kDtTables[] = {11, 12, 13};
constexpr int kRefinementTables[] = {14, 15, 0};
constexpr int kRsizeTables[] = {1};

}  // namespace

Jbig2Result<TextRegionTables> select_text_region_tables(const TextRegionHeader& header,
                                                        std::span<const SharedHuffmanTable> user_tables,
                                                        StandardHuffmanTables& standard_tables) {
  // The header reader sets the selections only for Huffman coding, so an arithmetic region stops
  // here.
  if (!header.huffman_selections) return fail(Jbig2ErrorKind::HuffmanError, kBadSelection);
  const TextRegionHuffmanSelections& s = *header.huffman_selections;
  TableChooser chooser(user_tables, standard_tables);
  TextRegionTables tables;
  struct Slot {
    SharedHuffmanTable* table;
    std::uint8_t selection;
    std::span<const int> standard_numbers;
    std::uint8_t user_selection;
  };
  // The order of the slots matters because the chooser counts user tables across them: with fs and
  // dt at 3 and the rest standard, fs gets user_tables[0] and dt gets user_tables[1]. Swapping
  // rows would hand tables to the wrong values.
  const Slot slots[] = {
      {&tables.fs, s.fs, kFsTables, kUserSelection},           {&tables.ds, s.ds, kDsTables, kUserSelection},
      {&tables.dt, s.dt, kDtTables, kUserSelection},           {&tables.rdw, s.rdw, kRefinementTables, kUserSelection},
      {&tables.rdh, s.rdh, kRefinementTables, kUserSelection}, {&tables.rdx, s.rdx, kRefinementTables, kUserSelection},
      {&tables.rdy, s.rdy, kRefinementTables, kUserSelection}, {&tables.rsize, s.rsize, kRsizeTables, 1},
  };
  for (const Slot& slot : slots) {
    auto table = chooser.pick(slot.selection, slot.standard_numbers, slot.user_selection);
    if (!table) return std::unexpected(table.error());
    *slot.table = std::move(*table);
  }
  // The symbol ID table comes from the region's own header and does not use up a user table.
  if (!header.symbol_id_table) return fail(Jbig2ErrorKind::HuffmanError, kNoUserTable);
  tables.symbol_id = header.symbol_id_table;
  return tables;
}

}  // namespace quirelet::jbig2
