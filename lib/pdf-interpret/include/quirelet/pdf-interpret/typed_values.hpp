#pragma once
// The value types the content interpreter and the page resources ask the syntax layer for, and
// the readers that parse each of them at a cursor. Every reader gives a value or nothing; on
// success the cursor stands after what was read.
#include <array>
#include <cstdint>
#include <optional>

#include "quirelet/pdf-interpret/small_vector.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace quirelet::pdf_interpret {

using pdf_syntax::SyntaxArray;
using pdf_syntax::SyntaxArrayIter;
using pdf_syntax::SyntaxContext;
using pdf_syntax::SyntaxDict;
using pdf_syntax::SyntaxName;
using pdf_syntax::SyntaxNumber;
using pdf_syntax::SyntaxObjectId;
using pdf_syntax::SyntaxReader;

// Six 64-bit floats [a b c d e f].
using Matrix = std::array<double, 6>;
using NumberPair = std::array<float, 2>;
using NumberPairList = SmallVector<NumberPair, 4>;
using ColorComponents = SmallVector<float, 4>;
using ColorKeyList = SmallVector<std::uint16_t, 4>;

// c [w1 w2 ...] in the W array of a CID font.
struct CidWidthRun {
  std::uint32_t first = 0;
  SyntaxArray widths;
};
// c_first c_last w in the W array of a CID font.
struct CidWidthRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  float width = 0;
  friend bool operator==(const CidWidthRange&, const CidWidthRange&) = default;
};
// c_first c_last w1y v1x v1y in the W2 array of a CID font.
struct CidVerticalRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  float w1y = 0;
  float v1x = 0;
  float v1y = 0;
  friend bool operator==(const CidVerticalRange&, const CidVerticalRange&) = default;
};

// Arrays read as one value. "Exactly N" means the first N elements read as the element type
// (directly or through references) and no further element of that type follows them; a further
// element of another kind does not matter.
[[nodiscard]] std::optional<std::array<bool, 2>> read_bool_pair(SyntaxReader& reader, const SyntaxContext& context);
[[nodiscard]] std::optional<Matrix> read_matrix(SyntaxReader& reader, const SyntaxContext& context);
[[nodiscard]] std::optional<std::array<float, 2>> read_f32_pair(SyntaxReader& reader, const SyntaxContext& context);
[[nodiscard]] std::optional<std::array<float, 3>> read_f32_triple(SyntaxReader& reader, const SyntaxContext& context);
[[nodiscard]] std::optional<std::array<float, 4>> read_f32_quad(SyntaxReader& reader, const SyntaxContext& context);
[[nodiscard]] std::optional<std::array<float, 6>> read_f32_six(SyntaxReader& reader, const SyntaxContext& context);
[[nodiscard]] std::optional<std::array<float, 9>> read_f32_nine(SyntaxReader& reader, const SyntaxContext& context);
// Any array: its leading numbers two at a time (an unpaired last number dropped).
[[nodiscard]] std::optional<NumberPairList> read_f32_vec(SyntaxReader& reader, const SyntaxContext& context);
// Any array: its leading numbers.
[[nodiscard]] std::optional<ColorComponents> read_color_components(SyntaxReader& reader, const SyntaxContext& context);
// Any array: its leading numbers in 0..65535.
[[nodiscard]] std::optional<ColorKeyList> read_image_mask(SyntaxReader& reader, const SyntaxContext& context);

// Values written without brackets, each part direct or a reference that is resolved; a part
// that cannot be read makes the whole value nothing (the cursor may then stand inside it).
[[nodiscard]] std::optional<NumberPair> read_number_pair(SyntaxReader& reader, const SyntaxContext& context);
[[nodiscard]] std::optional<CidWidthRun> read_cid_width_run(SyntaxReader& reader, const SyntaxContext& context);
[[nodiscard]] std::optional<CidWidthRange> read_cid_width_range(SyntaxReader& reader, const SyntaxContext& context);
[[nodiscard]] std::optional<CidVerticalRange> read_cid_vertical_range(SyntaxReader& reader,
                                                                      const SyntaxContext& context);
// A reference (unresolved) or a number, with no white space skipped; the cursor goes back on
// nothing.
[[nodiscard]] std::optional<pdf_syntax::MaybeRef<float>> read_f32_or_ref(SyntaxReader& reader);

// Collectors: consume the iterator up to its first element that is not of the type; they never
// fail (an array whose first element is unreadable gives an empty list).
[[nodiscard]] NumberPairList collect_number_pairs(SyntaxArrayIter& iter);
[[nodiscard]] ColorComponents collect_color_components(SyntaxArrayIter& iter);

}  // namespace quirelet::pdf_interpret
