/*
 * Reads typed values from PDF dictionaries, arrays and indirect objects by pairing a value type
 * with a small reader callable. The resolve functions start from an object id, the get functions
 * from a dictionary key and the next functions from an array iterator, and they pass the reader to
 * the syntax layer's templates. The raw getters go through get_raw instead, which hands a
 * reference back without following it. Results are optionals, so callers have to test them before
 * use.
 */
#include "quirelet/pdf-interpret/typed_access.hpp"

#include "quirelet/pdf-syntax/typed_access.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::get_as;
using pdf_syntax::next_as;
using pdf_syntax::resolve_as;

// The syntax layer's readers take (reader, context); ours that need no context are adapted.
template <auto Read>
constexpr auto kWithContext = [](SyntaxReader& r, const SyntaxContext& c) { return Read(r, c); };

// A raw dictionary value: the reference unresolved, or the direct value read by `read`.
template <typename T, typename Read>
std::optional<MaybeRef<T>> get_raw(const SyntaxDict& dict, std::string_view key, Read read) {
  // A missing key and a value that cannot be read as T both end in nullopt, so the caller cannot
  // tell them apart.
  std::optional<SyntaxReader> reader = dict.value_reader(key);
  if (!reader) return std::nullopt;
  // The reference is tried on a copy, since "12 0 R" and the plain number 12 begin alike. If no
  // reference is found, the original reader still stands at the start of the value.
  SyntaxReader probe = *reader;
  if (const std::optional<SyntaxObjectId> ref = probe.read_reference()) return MaybeRef<T>(*ref);
  std::optional<T> value = read(*reader, dict.context());
  if (!value) return std::nullopt;
  return MaybeRef<T>(std::move(*value));
}

// These wrap member functions in the (reader, context) shape the templates call. Only the array
// reader uses the context; the number readers leave it unnamed.
constexpr auto kArray = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_array(c); };
constexpr auto kNumber = [](SyntaxReader& r, const SyntaxContext&) { return r.read_number(); };
constexpr auto kF32 = [](SyntaxReader& r, const SyntaxContext&) { return r.read_f32(); };
constexpr auto kU16 = [](SyntaxReader& r, const SyntaxContext&) { return r.read_u16(); };

}  // namespace

// The reader is a template argument, fixed at compile time, and its result type must match the
// return type declared here. The resolve functions below follow the same pattern.
std::optional<std::array<bool, 2>> resolve_bool_pair(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_bool_pair>);
}
std::optional<Matrix> resolve_matrix(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_matrix>);
}
std::optional<std::array<float, 2>> resolve_f32_pair(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_f32_pair>);
}
std::optional<std::array<float, 3>> resolve_f32_triple(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_f32_triple>);
}
std::optional<std::array<float, 4>> resolve_f32_quad(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_f32_quad>);
}
std::optional<std::array<float, 6>> resolve_f32_six(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_f32_six>);
}
std::optional<std::array<float, 9>> resolve_f32_nine(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_f32_nine>);
}
// The result is a NumberPairList, not a vector of floats as the name might suggest.
std::optional<NumberPairList> resolve_f32_vec(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_f32_vec>);
}
std::optional<ColorComponents> resolve_color_components(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_color_components>);
}
// Yields a ColorKeyList, so this concerns color keys and not a mask given as an image.
std::optional<ColorKeyList> resolve_image_mask(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_image_mask>);
}
std::optional<NumberPair> resolve_number_pair(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_number_pair>);
}
std::optional<CidWidthRun> resolve_cid_width_run(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_cid_width_run>);
}
std::optional<CidWidthRange> resolve_cid_width_range(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_cid_width_range>);
}
std::optional<CidVerticalRange> resolve_cid_vertical_range(const SyntaxContext& c, SyntaxObjectId id) {
  return resolve_as(c, id, kWithContext<read_cid_vertical_range>);
}

// An empty result lets the caller keep its own default, as load_type3_font does for FontMatrix.
std::optional<Matrix> get_matrix(const SyntaxDict& dict, std::string_view key) {
  return get_as(dict, key, kWithContext<read_matrix>);
}
std::optional<std::array<float, 2>> get_f32_pair(const SyntaxDict& dict, std::string_view key) {
  return get_as(dict, key, kWithContext<read_f32_pair>);
}
std::optional<std::array<float, 3>> get_f32_triple(const SyntaxDict& dict, std::string_view key) {
  return get_as(dict, key, kWithContext<read_f32_triple>);
}
std::optional<std::array<float, 4>> get_f32_quad(const SyntaxDict& dict, std::string_view key) {
  return get_as(dict, key, kWithContext<read_f32_quad>);
}
std::optional<std::array<float, 6>> get_f32_six(const SyntaxDict& dict, std::string_view key) {
  return get_as(dict, key, kWithContext<read_f32_six>);
}
// Reads the same NumberPairList as resolve_f32_vec, but starting from a dictionary key.
std::optional<NumberPairList> get_f32_vec(const SyntaxDict& dict, std::string_view key) {
  return get_as(dict, key, kWithContext<read_f32_vec>);
}
std::optional<ColorComponents> get_color_components(const SyntaxDict& dict, std::string_view key) {
  return get_as(dict, key, kWithContext<read_color_components>);
}

// A reference comes back as its object id, so the caller can see that the array is indirect and
// decide when to resolve it.
std::optional<MaybeRef<SyntaxArray>> get_array_raw(const SyntaxDict& dict, std::string_view key) {
  return get_raw<SyntaxArray>(dict, key, kArray);
}
// Reports a reference unresolved just like the raw getters beside it, although its name lacks
// "raw".
std::optional<MaybeRef<SyntaxNumber>> get_number_or_ref(const SyntaxDict& dict, std::string_view key) {
  return get_raw<SyntaxNumber>(dict, key, kNumber);
}
// Converts a direct value to float; code that needs the number in its parsed form uses
// get_number_or_ref.
std::optional<MaybeRef<float>> get_f32_raw(const SyntaxDict& dict, std::string_view key) {
  return get_raw<float>(dict, key, kF32);
}

// For keys that are already a SyntaxName: the name's bytes go to get_as directly, with no
// conversion to text. Unlike get_array_raw, the result is a plain array, never a MaybeRef.
std::optional<SyntaxArray> get_array_by_name(const SyntaxDict& dict, SyntaxName key) {
  return get_as(dict, key.bytes(), kArray);
}
std::optional<SyntaxNumber> get_number_by_name(const SyntaxDict& dict, SyntaxName key) {
  return get_as(dict, key.bytes(), kNumber);
}
std::optional<float> get_f32_by_name(const SyntaxDict& dict, SyntaxName key) {
  return get_as(dict, key.bytes(), kF32);
}

// Works in two steps: a direct array is returned as it is, and a reference is looked up through
// the dictionary's own context, because an object id means something only within its document.
std::optional<SyntaxArray> get_decode_array(const SyntaxDict& dict) {
  const std::optional<MaybeRef<SyntaxArray>> raw = get_array_raw(dict, "Decode");
  if (!raw) return std::nullopt;
  if (raw->is_ref()) return dict.context().resolve_array(raw->ref());
  return raw->value();
}

// The iterator is taken by reference, so its position carries over from one call to the next and
// mixed element types can be read in turn.
std::optional<NumberPair> next_number_pair(SyntaxArrayIter& iter) {
  return next_as(iter, kWithContext<read_number_pair>);
}
std::optional<std::uint16_t> next_u16(SyntaxArrayIter& iter) {
  return next_as(iter, kU16);
}

}  // namespace quirelet::pdf_interpret
