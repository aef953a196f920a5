/*
 * Reads typed values out of PDF syntax in two ways. Bracketed forms open an array with read_array
 * and pull elements from its iterator, either exactly N of them through read_exactly or as many as
 * come. Bracket-less forms go through read_part once per value, so the order of the calls is the
 * order of the values in the source. Failure is an empty optional; the bracket-less readers do not
 * rewind, so a caller that wants to try another form must keep its own copy of the reader or its
 * position.
 */
#include "quirelet/pdf-interpret/typed_values.hpp"

#include "quirelet/pdf-interpret/typed_access.hpp"

namespace quirelet::pdf_interpret {
namespace {

// An array of exactly N elements read by `next`, with no further element of the same type.
template <typename T, std::size_t N, typename Next>
std::optional<std::array<T, N>> read_exactly(SyntaxReader& reader, const SyntaxContext& context, Next next) {
  const std::optional<SyntaxArray> array = reader.read_array(context);
  if (!array) return std::nullopt;
  SyntaxArrayIter iter = array->iter();
  std::array<T, N> out{};
  for (T& item : out) {
    const std::optional<T> value = next(iter);
    // Too few elements, or one that next cannot read, reject the whole array; the partly filled
    // out is dropped.
    if (!value) return std::nullopt;
    item = *value;
  }
  // One call more than N detects a longer array: for N = 2, [1 2 3] yields a 3 here and is
  // refused. An element for which next gives nothing does not count as extra.
  if (next(iter)) return std::nullopt;
  return out;
}

constexpr auto kNextF32 = [](SyntaxArrayIter& iter) { return iter.next_f32(); };

// One part of a bracket-less value: white space and comments, then a reference resolved with
// `resolve`, or else the value read directly with `read`.
template <typename Resolve, typename Read>
auto read_part(SyntaxReader& reader, const SyntaxContext& context, Resolve resolve, Read read) {
  // Skipping happens on the caller's reader, so it stays done even when the value then fails to
  // read.
  reader.skip_white_space_and_comments();
  // 12 0 R and a plain 12 begin alike, so the reference is tried first and on a copy: a failed try
  // leaves reader in front of the 12.
  SyntaxReader probe = reader;
  if (const std::optional<SyntaxObjectId> ref = probe.read_reference()) {
    // The reference is consumed before it is resolved. If resolve gives nothing the part fails; a
    // second try as a direct value would take the object number for the value. Both lambdas must
    // return the same type, since the function's own is deduced from the two returns.
    reader = probe;
    return resolve(context, *ref);
  }
  return read(reader);
}

std::optional<std::uint32_t> read_u32_part(SyntaxReader& reader, const SyntaxContext& context) {
  return read_part(
      reader, context, [](const SyntaxContext& c, SyntaxObjectId id) { return c.resolve_u32(id); },
      [](SyntaxReader& r) { return r.read_u32(); });
}

std::optional<float> read_f32_part(SyntaxReader& reader, const SyntaxContext& context) {
  return read_part(
      reader, context, [](const SyntaxContext& c, SyntaxObjectId id) { return c.resolve_f32(id); },
      [](SyntaxReader& r) { return r.read_f32(); });
}

}  // namespace

std::optional<std::array<bool, 2>> read_bool_pair(SyntaxReader& reader, const SyntaxContext& context) {
  return read_exactly<bool, 2>(reader, context, [](SyntaxArrayIter& iter) { return iter.next_bool(); });
}
std::optional<Matrix> read_matrix(SyntaxReader& reader, const SyntaxContext& context) {
  return read_exactly<double, 6>(reader, context, [](SyntaxArrayIter& iter) { return iter.next_f64(); });
}
std::optional<std::array<float, 2>> read_f32_pair(SyntaxReader& reader, const SyntaxContext& context) {
  return read_exactly<float, 2>(reader, context, kNextF32);
}
std::optional<std::array<float, 3>> read_f32_triple(SyntaxReader& reader, const SyntaxContext& context) {
  return read_exactly<float, 3>(reader, context, kNextF32);
}
std::optional<std::array<float, 4>> read_f32_quad(SyntaxReader& reader, const SyntaxContext& context) {
  return read_exactly<float, 4>(reader, context, kNextF32);
}
std::optional<std::array<float, 6>> read_f32_six(SyntaxReader& reader, const SyntaxContext& context) {
  return read_exactly<float, 6>(reader, context, kNextF32);
}
std::optional<std::array<float, 9>> read_f32_nine(SyntaxReader& reader, const SyntaxContext& context) {
  return read_exactly<float, 9>(reader, context, kNextF32);
}

// Unlike the fixed-length readers this sets no length: an empty array gives an empty list, and the
// result is nullopt only when no array can be read.
std::optional<NumberPairList> read_f32_vec(SyntaxReader& reader, const SyntaxContext& context) {
  const std::optional<SyntaxArray> array = reader.read_array(context);
  if (!array) return std::nullopt;
  SyntaxArrayIter iter = array->iter();
  return collect_number_pairs(iter);
}

std::optional<ColorComponents> read_color_components(SyntaxReader& reader, const SyntaxContext& context) {
  const std::optional<SyntaxArray> array = reader.read_array(context);
  if (!array) return std::nullopt;
  SyntaxArrayIter iter = array->iter();
  return collect_color_components(iter);
}

std::optional<ColorKeyList> read_image_mask(SyntaxReader& reader, const SyntaxContext& context) {
  const std::optional<SyntaxArray> array = reader.read_array(context);
  if (!array) return std::nullopt;
  SyntaxArrayIter iter = array->iter();
  // The list ends at the first element next_u16 gives nothing for; the keys before it are kept.
  ColorKeyList keys;
  while (const std::optional<std::uint16_t> key = next_u16(iter)) keys.push_back(*key);
  return keys;
}

// Each number may be a reference of its own: 7 0 R 3 gives the number in object 7 0, then 3.
std::optional<NumberPair> read_number_pair(SyntaxReader& reader, const SyntaxContext& context) {
  const std::optional<float> first = read_f32_part(reader, context);
  if (!first) return std::nullopt;
  const std::optional<float> second = read_f32_part(reader, context);
  if (!second) return std::nullopt;
  return NumberPair{*first, *second};
}

// 10 [500 600] gives first = 10 and a two-element array, whose elements are not read here.
std::optional<CidWidthRun> read_cid_width_run(SyntaxReader& reader, const SyntaxContext& context) {
  const std::optional<std::uint32_t> first = read_u32_part(reader, context);
  if (!first) return std::nullopt;
  std::optional<SyntaxArray> widths = read_part(
      reader, context, [](const SyntaxContext& c, SyntaxObjectId id) { return c.resolve_array(id); },
      [&context](SyntaxReader& r) { return r.read_array(context); });
  if (!widths) return std::nullopt;
  return CidWidthRun{*first, std::move(*widths)};
}

// 20 30 500 gives first 20, last 30 and width 500. The bounds are passed on as read, without
// comparing them.
std::optional<CidWidthRange> read_cid_width_range(SyntaxReader& reader, const SyntaxContext& context) {
  const std::optional<std::uint32_t> first = read_u32_part(reader, context);
  if (!first) return std::nullopt;
  const std::optional<std::uint32_t> last = read_u32_part(reader, context);
  if (!last) return std::nullopt;
  const std::optional<float> width = read_f32_part(reader, context);
  if (!width) return std::nullopt;
  return CidWidthRange{*first, *last, *width};
}

std::optional<CidVerticalRange> read_cid_vertical_range(SyntaxReader& reader, const SyntaxContext& context) {
  const std::optional<std::uint32_t> first = read_u32_part(reader, context);
  if (!first) return std::nullopt;
  const std::optional<std::uint32_t> last = read_u32_part(reader, context);
  if (!last) return std::nullopt;
  std::array<float, 3> values{};
  for (float& value : values) {
    const std::optional<float> read = read_f32_part(reader, context);
    if (!read) return std::nullopt;
    value = *read;
  }
  return CidVerticalRange{*first, *last, values[0], values[1], values[2]};
}

// Keeps a reference unresolved, which is why no context is needed.
std::optional<pdf_syntax::MaybeRef<float>> read_f32_or_ref(SyntaxReader& reader) {
  const std::size_t start = reader.position();
  if (const std::optional<SyntaxObjectId> ref = reader.read_reference()) return pdf_syntax::MaybeRef<float>(*ref);
  // The failed try may have moved past a number, so go back before reading it as one.
  reader.set_position(start);
  if (const std::optional<float> value = reader.read_f32()) return pdf_syntax::MaybeRef<float>(*value);
  // On failure the reader stands where it began, so the caller can try another form.
  reader.set_position(start);
  return std::nullopt;
}

// Takes an already opened array and advances the caller's iterator, up to the first element that
// gives no pair.
NumberPairList collect_number_pairs(SyntaxArrayIter& iter) {
  NumberPairList pairs;
  while (const std::optional<NumberPair> pair = next_number_pair(iter)) pairs.push_back(*pair);
  return pairs;
}

ColorComponents collect_color_components(SyntaxArrayIter& iter) {
  ColorComponents components;
  while (const std::optional<float> value = iter.next_f32()) components.push_back(*value);
  return components;
}

}  // namespace quirelet::pdf_interpret
