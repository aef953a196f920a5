/*
 * Maps the filter names of a stream dictionary, long or abbreviated, to a FilterKind by a linear
 * search of one constant table. Matching is exact and case-sensitive, and an unlisted name gives
 * nothing, which filter_list takes as a filter to skip.
 */
#include <algorithm>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_syntax {
namespace {

struct FilterName {
  std::string_view name;
  FilterKind kind;
};

constexpr FilterName kFilterNames[] = {
    {"ASCIIHexDecode", FilterKind::ASCIIHex},
    {"AHx", FilterKind::ASCIIHex},
    {"ASCII85Decode", FilterKind::ASCII85},
    {"A85", FilterKind::ASCII85},
    {"LZWDecode", FilterKind::LZW},
    {"LZW", FilterKind::LZW},
    {"FlateDecode", FilterKind::Flate},
    {"Fl", FilterKind::Flate},
    {"RunLengthDecode", FilterKind::RunLength},
    {"RL", FilterKind::RunLength},
    {"CCITTFaxDecode", FilterKind::CCITTFax},
    {"CCF", FilterKind::CCITTFax},
    {"JBIG2Decode", FilterKind::JBIG2},
    {"DCTDecode", FilterKind::DCT},
    {"DCT", FilterKind::DCT},
    {"JPXDecode", FilterKind::JPX},
    {"Crypt", FilterKind::Crypt},
};

}  // namespace

std::optional<FilterKind> filter_kind_from_name(std::span<const std::uint8_t> name) noexcept {
  for (const FilterName& entry : kFilterNames) {
    // Lengths must match too, so "Fl" does not match "FlateDecode". The cast keeps bytes from 0x80
    // up comparable where char is signed.
    if (std::ranges::equal(entry.name, name,
                           [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
      return entry.kind;
    }
  }
  return std::nullopt;
}

std::optional<FilterKind> filter_kind_from_name(std::string_view name) noexcept {
  return filter_kind_from_name(base::byte_view(name));
}

}  // namespace quirelet::pdf_syntax
