// What text showing asks of every font: character codes, advances and vertical origins.
#include <algorithm>

#include "quirelet/base/overloaded.hpp"
#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/glyph_advance.hpp"
#include "quirelet/pdf-interpret/glyph_lookup.hpp"

namespace quirelet::pdf_interpret {

std::pair<std::uint32_t, std::size_t> RenderFont::read_code(std::span<const std::uint8_t> bytes,
                                                            std::size_t position) const {
  // Past the end the length is still 1, so a loop that adds it keeps moving. The check also keeps
  // the subtraction below from wrapping.
  if (position >= bytes.size()) return {0, 1};
  const auto* type0 = std::get_if<std::shared_ptr<Type0Font>>(&kind);
  if (!type0 || !*type0) return {bytes[position], 1};
  const CMap* encoding = (*type0)->encoding.get();
  if (!encoding) return {0, 1};
  // The shortest code the encoding CMap maps wins; a byte that starts no mapped code is
  // skipped as code 0, so a broken string still advances.
  std::uint32_t code = 0;
  // If only the two-byte code 0x8140 is mapped, the bytes 81 40 miss at length 1 as 0x81 and hit
  // at length 2. The length goes into the lookup because 0x41 and 0x0041 are the same number.
  const std::size_t longest = std::min(CMap::kMaxCodeLength, bytes.size() - position);
  for (std::size_t length = 1; length <= longest; ++length) {
    code = (code << 8) | bytes[position + length - 1];
    if (encoding->lookup_cid(code, length)) return {code, length};
  }
  return {0, 1};
}

// Only a Type0 font sees the whole code and can fill the second number; the other kinds use the
// low byte and leave it 0. A null font pointer gives a zero advance.
std::array<double, 2> RenderFont::advance_width(std::uint32_t code) const {
  const auto byte = static_cast<std::uint8_t>(code);
  return std::visit(base::Overloaded{
                        [byte](const std::shared_ptr<Type1Font>& font) {
                          return std::array<double, 2>{font ? type1_advance_width(*font, byte).value_or(0) : 0, 0};
                        },
                        [byte](const std::shared_ptr<TrueTypeFont>& font) {
                          return std::array<double, 2>{font ? truetype_advance_width(*font, byte) : 0, 0};
                        },
                        [code](const std::shared_ptr<Type0Font>& font) {
                          return font ? cid_advance(*font, code) : std::array<double, 2>{0, 0};
                        },
                        [byte](const std::shared_ptr<Type3Font>& font) {
                          return std::array<double, 2>{
                              font ? font->widths.width(byte).value_or(font->missing_width) : 0, 0};
                        },
                    },
                    kind);
}

std::array<double, 2> RenderFont::vertical_origin(std::uint32_t code) const {
  const auto* type0 = std::get_if<std::shared_ptr<Type0Font>>(&kind);
  if (!type0 || !*type0 || (*type0)->horizontal) return {0, 0};
  const Type0Font& font = **type0;
  // A code without a CID is placed as CID 0.
  const std::uint32_t cid = type0_cid_for_code(font, code).value_or(0);
  if (const auto it = font.vertical_metrics.find(cid); it != font.vertical_metrics.end()) {
    // An explicit entry wins over the defaults; its elements 1 and 2 are the origin, negated here.
    return {-it->second[1], -it->second[2]};
  }
  const auto width = font.widths.find(cid);
  const double w0 = width != font.widths.end() ? width->second : font.default_width;
  // Without an entry the origin is centred on the width: a width of 500 and a default of 880 give
  // {-250, -880}.
  return {-0.5 * w0, -static_cast<double>(font.default_vertical[0])};
}

// A null Type0 pointer counts as horizontal, in step with vertical_origin, which returns zeros for
// the same cases.
bool RenderFont::is_horizontal() const noexcept {
  const auto* type0 = std::get_if<std::shared_ptr<Type0Font>>(&kind);
  return !type0 || !*type0 || (*type0)->horizontal;
}

}  // namespace quirelet::pdf_interpret
