#pragma once
#include <compare>
#include <cstdint>

namespace quirelet::pdf_reader {

// An indirect object's number and generation; ordered by number, then generation, which is
// the order of a document's object table.
struct ObjectId {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

}  // namespace quirelet::pdf_reader
