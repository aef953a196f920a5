/*
 * Turns a colour space written in PDF syntax, a bare name or an array led by a family name, into a
 * shared immutable ColorSpace. ColorSpace::load is the entry: a name goes to from_name, an array
 * to load_array, which reads the family and hands the same iterator to that family's loader. The
 * loaders take the remaining elements in order and return to ColorSpace::load through load_next
 * for a nested space, so the depth count and the cache reach it too. An empty result means the
 * space could not be built.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "quirelet/pdf-interpret/cache_fingerprint.hpp"
#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-interpret/colour_space_cache.hpp"
#include "quirelet/pdf-interpret/icc_profile.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/pdf-syntax/typed_access.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxStream;
using Cache = std::shared_ptr<SharedValueCache>;

// Colour spaces nest through Indexed bases, Pattern and Separation/DeviceN alternates and ICC
// Alternate entries, and a document can make any of these refer back to the array that holds
// it. Loads on one thread therefore count their nesting and give up beyond this depth.
constexpr int kMaxNesting = 32;
thread_local int nesting = 0;

// Counts one level of ColorSpace::load for as long as it lives; the destructor takes the level
// back on early returns as well. Copying is deleted because a copy would be counted down at its
// end without having been counted up.
class NestingScope {
 public:
  NestingScope() noexcept { ++nesting; }
  ~NestingScope() { --nesting; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;
  [[nodiscard]] static bool too_deep() noexcept { return nesting >= kMaxNesting; }
};

// The four-iterator form of std::equal compares lengths too, so "I" does not match "Indexed".
bool is(std::span<const std::uint8_t> name, std::string_view text) {
  return std::equal(name.begin(), name.end(), text.begin(), text.end(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

SharedColorSpace make(ColorSpace::Value value) {
  return std::make_shared<const ColorSpace>(std::move(value));
}

// Takes the next element whether or not it then loads, and goes through ColorSpace::load so that
// the nested space counts towards the depth limit.
std::optional<SharedColorSpace> load_next(SyntaxArrayIter& iter, const Cache& cache) {
  std::optional<SyntaxObject> object = iter.next_object();
  if (!object) return std::nullopt;
  return ColorSpace::load(*object, cache);
}

std::optional<SharedColorSpace> load_cal_gray(SyntaxArrayIter& iter) {
  std::optional<SyntaxDict> dict = iter.next_dict();
  if (!dict) return std::nullopt;
  CalGraySpace space;
  space.white_point = get_f32_triple(*dict, "WhitePoint").value_or(space.white_point);
  space.black_point = get_f32_triple(*dict, "BlackPoint").value_or(space.black_point);
  space.gamma = dict->get_f32("Gamma").value_or(space.gamma);
  return make(space);
}

std::optional<SharedColorSpace> load_cal_rgb(SyntaxArrayIter& iter) {
  std::optional<SyntaxDict> dict = iter.next_dict();
  if (!dict) return std::nullopt;
  CalRgbSpace space;
  space.white_point = get_f32_triple(*dict, "WhitePoint").value_or(space.white_point);
  space.black_point = get_f32_triple(*dict, "BlackPoint").value_or(space.black_point);
  space.matrix = pdf_syntax::get_as(*dict, "Matrix", read_f32_nine).value_or(space.matrix);
  space.gamma = get_f32_triple(*dict, "Gamma").value_or(space.gamma);
  return make(space);
}

std::optional<SharedColorSpace> load_lab(SyntaxArrayIter& iter) {
  std::optional<SyntaxDict> dict = iter.next_dict();
  if (!dict) return std::nullopt;
  const std::array<float, 3> white = get_f32_triple(*dict, "WhitePoint").value_or(std::array<float, 3>{1, 1, 1});
  LabSpace space;
  space.range = get_f32_quad(*dict, "Range").value_or(space.range);
  // The white point reaches the space through this profile alone, so the load fails when none can
  // be built.
  space.profile = lab_identity_profile({white[0], white[1], white[2]});
  if (!space.profile) return std::nullopt;
  return make(std::move(space));
}

std::optional<SharedColorSpace> load_icc_based(SyntaxArrayIter& iter, const Cache& cache) {
  std::optional<SyntaxStream> stream = iter.next_stream();
  if (!stream) return std::nullopt;
  // Without N not even the Alternate is tried.
  const std::optional<std::size_t> n = stream->dict.get_usize("N");
  if (!n) return std::nullopt;
  std::optional<ColorSpace> space = load_icc_color_space(cache, stream_dict_fingerprint(*stream), *stream, *n);
  if (!space) return std::nullopt;
  return std::make_shared<const ColorSpace>(std::move(*space));
}

// The lookup bytes of an Indexed space: a stream decoded through its filters, or a string.
std::optional<pdf_syntax::StreamBytes> lookup_bytes(SyntaxArrayIter& iter) {
  std::optional<SyntaxObject> object = iter.next_object();
  if (!object) return std::nullopt;
  if (const SyntaxStream* stream = object->as_stream()) {
    std::expected<pdf_syntax::StreamBytes, pdf_syntax::FilterError> decoded = stream->decoded_bytes();
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
  }
  if (const pdf_syntax::SyntaxString* string = object->as_string()) {
    const std::span<const std::uint8_t> bytes = string->bytes();
    return pdf_syntax::StreamBytes::owned({bytes.begin(), bytes.end()});
  }
  return std::nullopt;
}

std::optional<SharedColorSpace> load_indexed(SyntaxArrayIter& iter, const Cache& cache) {
  std::optional<SharedColorSpace> base = load_next(iter, cache);
  if (!base) return std::nullopt;
  const std::optional<std::uint32_t> hival = iter.next_u32();
  if (!hival) return std::nullopt;
  std::optional<pdf_syntax::StreamBytes> bytes = lookup_bytes(iter);
  if (!bytes) return std::nullopt;

  IndexedSpace space;
  // Clamped so that it fits the byte and the table stays at 256 entries or fewer: a hival of 300
  // becomes 255.
  space.hival = static_cast<std::uint8_t>(std::min<std::uint32_t>(*hival, 255));
  space.base = std::move(*base);
  const std::size_t n = space.base->component_count();
  const std::span<const std::uint8_t> data = bytes->bytes();
  const std::size_t entries = std::size_t{space.hival} + 1;
  // Checks the table's length before anything is indexed. With hival 3 and an RGB base, 4 entries
  // need 12 bytes: 11 / 3 gives 3, which is less than 4, so the load fails. Surplus bytes are
  // ignored. A base of no components skips the test, with max preventing a division by zero, and
  // gets empty entries.
  if (data.size() / std::max<std::size_t>(n, 1) < entries && n != 0) return std::nullopt;
  space.lookup.reserve(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    ColorComponents entry;
    // Entries lie one after another, n bytes each, scaled from 0..255 to 0..1. For an RGB base,
    // entry 2 takes bytes 6 to 8, and a byte of 51 becomes 0.2.
    for (std::size_t k = 0; k < n; ++k) entry.push_back(static_cast<float>(data[i * n + k]) / 255.0F);
    space.lookup.push_back(std::move(entry));
  }
  return make(std::move(space));
}

std::optional<SharedColorSpace> load_separation(SyntaxArrayIter& iter, const Cache& cache) {
  std::optional<SyntaxName> colorant = iter.next_name();
  if (!colorant) return std::nullopt;
  std::optional<SharedColorSpace> alternate = load_next(iter, cache);
  if (!alternate) return std::nullopt;
  std::optional<SyntaxObject> function = iter.next_object();
  if (!function) return std::nullopt;
  SeparationSpace space;
  space.tint_transform = PdfFunction::from_object(*function);
  if (!space.tint_transform) return std::nullopt;
  space.alternate = std::move(*alternate);
  // "All" gets no special treatment: it is converted through its tint transform.
  space.is_none = *colorant == std::string_view("None");
  return make(std::move(space));
}

std::optional<SharedColorSpace> load_device_n(SyntaxArrayIter& iter, const Cache& cache) {
  std::optional<SyntaxArray> names = iter.next_array();
  if (!names) return std::nullopt;
  std::size_t count = 0;
  bool all_none = true;
  SyntaxArrayIter name_iter = names->iter();
  while (std::optional<SyntaxName> name = name_iter.next_name()) {
    ++count;
    // Starts true and turns false at the first colorant other than None; an empty list, which
    // would leave it true, is turned away after the loop.
    all_none = all_none && *name == std::string_view("None");
    // The count is stored in a byte, where 256 would wrap to 0. map_devicen_tints uses it as the
    // size of each group of samples.
    if (count > 255) return std::nullopt;
  }
  if (count == 0) return std::nullopt;
  std::optional<SharedColorSpace> alternate = load_next(iter, cache);
  if (!alternate) return std::nullopt;
  std::optional<SyntaxObject> function = iter.next_object();
  if (!function) return std::nullopt;
  DeviceNSpace space;
  space.tint_transform = PdfFunction::from_object(*function);
  if (!space.tint_transform) return std::nullopt;
  space.alternate = std::move(*alternate);
  space.component_count = static_cast<std::uint8_t>(count);
  space.all_none = all_none;
  return make(std::move(space));
}

// Does not fail for want of an underlying space: a missing or unloadable one becomes DeviceRGB. An
// array [/Pattern X] whose X is the array itself thus loads as 32 nested Pattern spaces, the
// innermost over DeviceRGB, when the outer load starts at depth 0.
std::optional<SharedColorSpace> load_pattern(SyntaxArrayIter& iter, const Cache& cache) {
  std::optional<SharedColorSpace> underlying = load_next(iter, cache);
  return make(PatternSpace{underlying ? std::move(*underlying) : ColorSpace::device_rgb()});
}

// Reading the family leaves the iterator at the second element, where the family loaders start.
// Device families ignore whatever follows the name, and CalCMYK is taken as DeviceCMYK.
std::optional<SharedColorSpace> load_array(const SyntaxArray& array, const Cache& cache) {
  SyntaxArrayIter iter = array.iter();
  const std::optional<SyntaxName> family = iter.next_name();
  if (!family) return std::nullopt;
  const std::span<const std::uint8_t> name = family->bytes();
  if (is(name, "DeviceGray") || is(name, "G")) return ColorSpace::device_gray();
  if (is(name, "DeviceRGB") || is(name, "RGB")) return ColorSpace::device_rgb();
  if (is(name, "DeviceCMYK") || is(name, "CMYK") || is(name, "CalCMYK")) return ColorSpace::device_cmyk();
  if (is(name, "CalGray")) return load_cal_gray(iter);
  if (is(name, "CalRGB")) return load_cal_rgb(iter);
  if (is(name, "Lab")) return load_lab(iter);
  if (is(name, "ICCBased")) return load_icc_based(iter, cache);
  if (is(name, "Indexed") || is(name, "I")) return load_indexed(iter, cache);
  if (is(name, "Separation")) return load_separation(iter, cache);
  if (is(name, "DeviceN")) return load_device_n(iter, cache);
  if (is(name, "Pattern")) return load_pattern(iter, cache);
  return std::nullopt;
}

}  // namespace

// Answers for names that need no resources. Other names, including families such as Lab that need
// an array, give nothing, and set_color_space then looks them up in the resources. A bare Pattern
// gets DeviceRGB as its underlying space.
std::optional<SharedColorSpace> ColorSpace::from_name(std::span<const std::uint8_t> name) {
  if (is(name, "DeviceGray") || is(name, "G")) return device_gray();
  if (is(name, "DeviceRGB") || is(name, "RGB")) return device_rgb();
  if (is(name, "DeviceCMYK") || is(name, "CMYK") || is(name, "CalCMYK")) return device_cmyk();
  if (is(name, "Pattern")) return make(PatternSpace{device_rgb()});
  return std::nullopt;
}

std::optional<SharedColorSpace> ColorSpace::load(const pdf_syntax::SyntaxObject& object,
                                                 const std::shared_ptr<SharedValueCache>& cache) {
  // The test comes before the scope is made, so a refused load leaves the count unchanged and its
  // caller may go on, as load_pattern does.
  if (NestingScope::too_deep()) return std::nullopt;
  const NestingScope scope;
  if (const SyntaxName* name = object.as_name()) return from_name(name->bytes());
  const SyntaxArray* array = object.as_array();
  if (array == nullptr) return std::nullopt;
  // A caller without a cache still gets its space; its ICC results are then kept nowhere.
  const Cache& map = cache ? cache : std::make_shared<SharedValueCache>();
  return load_array(*array, map);
}

}  // namespace quirelet::pdf_interpret
