// The builders every part of the laid-out form's writer shares.
#include <charconv>
#include <cmath>
#include <cstring>

#include "quirelet/base/chars.hpp"
#include "quirelet/xfa/pdf_writer.hpp"

namespace quirelet::xfa {

namespace {

// Each typeface has four consecutive rows: bold adds 1 and italic adds 2, so Courier bold italic
// is 4 + 3 = 7. Any typeface other than Helvetica and Courier falls into rows 8 to 11. The result
// indexes STANDARD_FONT_RESOURCES without a bounds check, so the table has to keep this order.
std::size_t row_of(const PlacedFont& font) noexcept {
  const std::size_t style = (font.bold ? 1 : 0) + (font.italic ? 2 : 0);
  switch (font.typeface) {
    case StandardTypeface::Helvetica: return style;
    case StandardTypeface::Courier: return 4 + style;
    default: return 8 + style;
  }
}

}  // namespace

std::size_t ImageDigestHash::operator()(const ImageDigest& digest) const noexcept {
  // The digest is already uniformly spread; its first bytes serve as the hash.
  std::size_t hash = 0;
  // Copying the bytes avoids reading the digest through a pointer of another type and alignment.
  // The digest must be at least as long as a size_t.
  std::memcpy(&hash, digest.data(), sizeof hash);
  return hash;
}

std::optional<cos::ObjectId> DigestObjectMap::find(const ImageDigest& digest) const {
  const auto found = entries_.find(digest);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

// Returns the id held before the call. Once the map has kMaxEntries entries it stops changing: a
// new digest is not kept, and one already present keeps its old id.
std::optional<cos::ObjectId> DigestObjectMap::insert(const ImageDigest& digest, cos::ObjectId id) {
  const std::optional<cos::ObjectId> before = find(digest);
  if (entries_.size() < kMaxEntries) entries_.insert_or_assign(digest, id);
  return before;
}

const StandardFontResource& font_resource_for(const PlacedFont& font) noexcept {
  return STANDARD_FONT_RESOURCES[row_of(font)];
}

cos::CosObject standard_font_dictionary(std::string_view base_font) {
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("Font"));
  dict.set("Subtype", cos::CosObject::new_name("Type1"));
  dict.set("BaseFont", cos::CosObject::new_name(base_font));
  dict.set("Encoding", cos::CosObject::new_name("WinAnsiEncoding"));
  return cos::CosObject(std::move(dict));
}

cos::CosObject javascript_action(std::string_view script) {
  cos::CosDictionary dict;
  dict.set("S", cos::CosObject::new_name("JavaScript"));
  dict.set("JS", cos::CosObject::new_string(script));
  return cos::CosObject(std::move(dict));
}

// With a 10 point black font, the text after the resource name is "10 Tf 0 0 0 rg".
std::string field_default_appearance(const PlacedFont& font) {
  return "/" + std::string(font_resource_for(font).resource) + " " + xfa_pdf_number(font.size) + " Tf " +
         xfa_rgb_text(font.colour) + " rg";
}

std::string xfa_pdf_number(double value) {
  // NaN and infinity have no PDF spelling, and values this small would round away at three
  // decimals.
  if (!std::isfinite(value) || std::fabs(value) < 0.0005) return "0";
  // Fixed notation with three decimals rounds the exact binary value, halfway cases to even.
  char buffer[400];
  // The largest double has 309 digits before the point, so sign, point and decimals still fit the
  // buffer and the error code needs no check.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  // Three decimals are written for every value, so stripping zeros stops at the point: 100.000
  // becomes "100." and then "100", while 12.500 becomes "12.5".
  std::string text(buffer, result.ptr);
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0" || text.empty()) return "0";
  return text;
}

std::string xfa_rgb_text(const XfaColor& colour) {
  return xfa_pdf_number(colour.r) + " " + xfa_pdf_number(colour.g) + " " + xfa_pdf_number(colour.b);
}

std::string digest_hex(const ImageDigest& digest) {
  return base::hex_text(digest, base::HexCase::Lower);
}

}  // namespace quirelet::xfa
