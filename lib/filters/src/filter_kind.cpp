// Filter names and the texts of FilterError.
#include <array>
#include <string_view>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "steps.hpp"

namespace quirelet::filters {
namespace {

using Id = FilterKind::Id;

struct NameRow {
  std::string_view canonical;
  std::string_view abbreviation;  // empty: none
  Id id;
};

// name() uses the numeric value of Id as an index here, so the rows must keep the order of the
// enumerators.
constexpr std::array<NameRow, 10> kNames{{
    {"FlateDecode", "Fl", Id::FlateDecode},
    {"LZWDecode", "LZW", Id::LZWDecode},
    {"ASCIIHexDecode", "AHx", Id::ASCIIHexDecode},
    {"ASCII85Decode", "A85", Id::ASCII85Decode},
    {"RunLengthDecode", "RL", Id::RunLengthDecode},
    {"DCTDecode", "DCT", Id::DCTDecode},
    {"JPXDecode", "", Id::JPXDecode},
    {"JBIG2Decode", "", Id::JBIG2Decode},
    {"CCITTFaxDecode", "CCF", Id::CCITTFaxDecode},
    {"Crypt", "", Id::Crypt},
}};

}  // namespace

FilterKind FilterKind::from_name(std::span<const std::uint8_t> name) {
  // Just one slash is dropped: "/Fl" matches FlateDecode, while "//Fl" becomes Other.
  if (!name.empty() && name.front() == '/') name = name.subspan(1);
  const std::string_view text = base::text_view(name);
  for (const NameRow& row : kNames) {
    // Without the check for an empty abbreviation, an empty name would match JPXDecode, the first
    // row that has none. The comparison is case-sensitive.
    if (text == row.canonical || (!row.abbreviation.empty() && text == row.abbreviation)) return {row.id, {}};
  }
  return {Id::Other, base::utf8_lossy(name)};
}

FilterKind FilterKind::from_name(std::string_view name) {
  return from_name(base::byte_view(name));
}

// Abbreviations are not kept: a kind parsed from "Fl" gives "FlateDecode". Other has no row in the
// table and must return before the lookup.
std::string FilterKind::name() const {
  if (id == Id::Other) return other_name;
  return std::string(kNames[static_cast<std::size_t>(id)].canonical);
}

std::string FilterError::describe() const {
  if (kind == Kind::LimitExceeded) {
    return "decoded output exceeds the limit of " + std::to_string(limit) + " bytes";
  }
  return "unsupported filter: " + name;
}

}  // namespace quirelet::filters
