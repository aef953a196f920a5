#pragma once
// Everything one page decode keeps: the page, the stored results of earlier segments that
// later segments refer to, the standard Huffman tables and the reusable context buffer.
#include <cstdint>
#include <memory>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/huffman_table.hpp"
#include "quirelet/jbig2/segment.hpp"

namespace quirelet::jbig2 {

// Defined by the dictionary decoders (pattern_dictionary.hpp, symbol_dictionary.hpp); held
// here by shared reference only.
struct PatternDictionary;
struct SymbolDictionary;

struct StoredRegion {
  std::uint32_t number = 0;
  Jbig2Bitmap bitmap;  // with the region's x and y
};
struct StoredPatternDictionary {
  std::uint32_t number = 0;
  std::shared_ptr<const PatternDictionary> dictionary;
};
struct StoredSymbolDictionary {
  std::uint32_t number = 0;
  std::shared_ptr<const SymbolDictionary> dictionary;
};
struct StoredTable {
  std::uint32_t number = 0;
  SharedHuffmanTable table;
};

// Created empty by the caller, reset and filled by decode_page, read by the caller, dropped.
// The four stored lists are appended in segment-number order, so lookups are binary searches.
struct Jbig2Context {
  PageInformation page_information;
  Jbig2Bitmap page;
  bool page_untouched = false;  // the page still holds only its default pixel value
  std::vector<StoredRegion> regions;
  std::vector<StoredPatternDictionary> pattern_dictionaries;
  std::vector<StoredSymbolDictionary> symbol_dictionaries;
  std::vector<StoredTable> tables;
  // B.1 to B.15 (slot 0 is B.1), each built on first use and kept for the decode.
  StandardHuffmanTables standard_tables;
  // Context states of every arithmetic region decoder, cleared and resized by each.
  std::vector<std::uint8_t> context_buffer;
};

}  // namespace quirelet::jbig2
