// The small readers every inspection step shares: text and name entries, rectangles, dates,
// destination views and the conversions between the readers' error and text forms.
#include <algorithm>
#include <cmath>
#include <string>

#include "inspection_collect.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/comment_text.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::render {
namespace {

using pdf_reader::ObjectKind;

// These are the code points with Unicode's White_Space property. Zero-width characters such as
// U+200B and U+FEFF are not among them, so trimming leaves those in place.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Trims the characters `trim` accepts from both ends of valid UTF-8 text.
template <typename Predicate>
std::string trim_code_points(const std::string& text, Predicate trim) {
  std::vector<std::pair<std::size_t, char32_t>> points;  // (byte offset, code point)
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  for (std::size_t pos = 0; pos < bytes.size();) {
    // The offset is copied first because next_code_point moves `pos`, and the order in which the
    // two arguments are evaluated is not fixed.
    const std::size_t at = pos;
    points.emplace_back(at, base::next_code_point(bytes, pos));
  }
  std::size_t first = 0;
  std::size_t last = points.size();
  while (first < last && trim(points[first].second)) ++first;
  while (last > first && trim(points[last - 1].second)) --last;
  // Covers empty text as well as text made only of trimmed characters; points[first] below would
  // be out of range for empty text.
  if (first == last) return {};
  const std::size_t begin = points[first].first;
  // The kept part ends where the first dropped code point begins, so a multi-byte character is
  // never cut. In " é " the points start at bytes 0, 1 and 3; first is 1 and last is 2, so bytes 1
  // to 3 remain.
  const std::size_t end = last == points.size() ? text.size() : points[last].first;
  return text.substr(begin, end - begin);
}

std::string name_text(std::span<const std::uint8_t> bytes) {
  return base::utf8_lossy(bytes);
}

// Turns NaN and the infinities into a missing value, so that callers have just one case to test.
std::optional<float> finite(const std::optional<float>& value) {
  if (value && std::isfinite(*value)) return value;
  return std::nullopt;
}

// Compares the bytes exactly, case included: "fith" is not "FitH".
bool fit_is(std::span<const std::uint8_t> fit, std::string_view name) {
  return base::text_view(fit) == name;
}

// A Name or String entry decoded, with NULs padding either end removed; none for other kinds.
// NULs go first, so that a NUL between spaces survives: only padding at the very ends goes.
std::optional<std::string> decoded_text_entry(const StructureSource& source, const TolerantDictionary& dictionary,
                                              std::string_view key) {
  const TolerantObject* entry = lookup(dictionary, key);
  if (entry == nullptr) return std::nullopt;
  const TolerantObject& value = resolve_or_raw(source, *entry);
  std::string text;
  if (const auto* name = std::get_if<pdf_reader::TolerantName>(&value.value())) {
    text = name_text(name->bytes);
  } else if (const auto* string = std::get_if<pdf_reader::TolerantString>(&value.value())) {
    text = decode_text_bytes(string->bytes);
  } else {
    return std::nullopt;
  }
  return trim_code_points(text, [](char32_t c) { return c == 0; });
}

}  // namespace

// The answer is true when the id was already in the set, the reverse of what insert itself
// reports.
bool insert_object_id(ObjectIdSet& set, ObjectId id) {
  return !set.insert(id).second;
}

const TolerantObject* lookup(const TolerantDictionary& dictionary, std::string_view key) {
  const auto found = dictionary.get(key);
  return found ? *found : nullptr;
}

// When the source resolves nothing, the result is `value` itself, so `value` has to live as long
// as the returned reference is used.
const TolerantObject& resolve_or_raw(const StructureSource& source, const TolerantObject& value) {
  const auto resolved = source.resolve(value);
  return resolved ? *resolved->object : value;
}

// The result may point into `read`, so the caller must keep both `read` and `value` alive while
// using it. `read` is left untouched when the value is not a reference or the source gives nothing
// for it.
const TolerantObject& read_once_or_raw(const StructureSource& source, const TolerantObject& value, OnceRead& read,
                                       std::optional<KeyFilter> keys) {
  const auto* id = std::get_if<ObjectId>(&value.value());
  if (id == nullptr) return value;
  auto once = keys ? source.read_once(*id, *keys) : source.read_once(*id);
  if (!once) return value;
  // The object has to move into the caller's `read` before a reference to it is taken, because
  // `once` ends with this function.
  read = std::move(*once);
  // What was read may itself be a reference, hence the further resolve.
  return resolve_or_raw(source, *read.object);
}

// A stream answers with its own dictionary, so callers need not tell the two kinds apart. The
// pointer refers into `value`.
const TolerantDictionary* dictionary_of(const TolerantObject& value) {
  if (const auto* dictionary = std::get_if<TolerantDictionary>(&value.value())) return dictionary;
  if (const auto* stream = std::get_if<pdf_reader::TolerantStream>(&value.value())) return &stream->dictionary;
  return nullptr;
}

const TolerantDictionary* resolve_dictionary(const StructureSource& source, const TolerantObject& value) {
  return dictionary_of(resolve_or_raw(source, value));
}

// Integers beyond 2^24 are rounded to the nearest float: 16777217 becomes 16777216.
std::optional<float> number_value(const TolerantObject& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value.value())) return static_cast<float>(*integer);
  if (const auto* real = std::get_if<float>(&value.value())) return *real;
  return std::nullopt;
}

// Trims in two passes, NULs in decoded_text_entry and white space here, and reports blank text as
// none. The order shows when the two mix: a title followed by a NUL and then a space loses the
// space but keeps the NUL, since the NUL was not at the very end during the first pass.
std::optional<std::string> read_text_entry(const StructureSource& source, const TolerantDictionary& dictionary,
                                           std::string_view key) {
  auto text = decoded_text_entry(source, dictionary, key);
  if (text) text = trim_code_points(*text, is_white_space);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

std::optional<std::string> read_contents_entry(const StructureSource& source, const TolerantDictionary& dictionary) {
  // A missing entry is passed on as none rather than handled here, and white space at the ends is
  // not trimmed before the call.
  return base::comment_contents_text(decoded_text_entry(source, dictionary, "Contents"));
}

// Stricter than decoded_text_entry: a String under the key gives none, and NULs at the ends of the
// name are kept.
std::optional<std::string> read_name_entry(const StructureSource& source, const TolerantDictionary& dictionary,
                                           std::string_view key) {
  const TolerantObject* entry = lookup(dictionary, key);
  if (entry == nullptr) return std::nullopt;
  const TolerantObject& value = resolve_or_raw(source, *entry);
  if (const auto* name = std::get_if<pdf_reader::TolerantName>(&value.value())) return name_text(name->bytes);
  return std::nullopt;
}

// The fallback is used only when the lookup finds nothing. A found value of another kind gives
// none, even if the fallback is a string. The bytes are returned undecoded.
std::optional<std::vector<std::uint8_t>> string_value(const ValueLookup& lookup_value, const TolerantObject& fallback) {
  const auto found = lookup_value();
  const TolerantObject& value = found ? **found : fallback;
  if (const auto* string = std::get_if<pdf_reader::TolerantString>(&value.value())) return string->bytes;
  return std::nullopt;
}

std::string tolerant_error_text(TolerantError error) {
  return error.describe();
}

std::string decode_text_bytes(std::span<const std::uint8_t> bytes) {
  return cos::decode_text_string(bytes);
}

// Corners may come in any order: [100 200 50 20] becomes {50, 20, 100, 200}. A value that is not
// an array of exactly four elements gives the all-zero rectangle, while a single element that is
// not a number counts as 0.
Rect4 read_rect(const TolerantObject& value) {
  const auto* array = std::get_if<pdf_reader::TolerantArray>(&value.value());
  if (array == nullptr || array->size() != 4) return {0, 0, 0, 0};
  std::array<float, 4> n{};
  for (std::size_t i = 0; i < 4; ++i) n[i] = number_value((*array)[i]).value_or(0.0F);
  // fmin/fmax answer the other operand when one is NaN.
  return {std::fmin(n[0], n[2]), std::fmin(n[1], n[3]), std::fmax(n[0], n[2]), std::fmax(n[1], n[3])};
}

// Digits are checked but calendar ranges are not: "D:123456789012" gives "1234-56-78 90:12".
// Whatever follows the minutes, such as seconds or a time zone, is dropped. Text without twelve
// leading digits comes back whole, its "D:" included.
std::string display_pdf_date(std::string_view text) {
  std::string_view rest = text;
  while (rest.starts_with("D:")) rest.remove_prefix(2);
  // The size test must come first, as it keeps begin() + 12 inside the view.
  if (rest.size() < 12 || !std::all_of(rest.begin(), rest.begin() + 12, [](char c) { return c >= '0' && c <= '9'; }))
    return std::string(text);
  std::string out;
  out.reserve(16);
  out.append(rest.substr(0, 4)).append("-").append(rest.substr(4, 2)).append("-").append(rest.substr(6, 2));
  out.append(" ").append(rest.substr(8, 2)).append(":").append(rest.substr(10, 2));
  return out;
}

DestView decode_dest_view(std::optional<std::span<const std::uint8_t>> fit,
                          std::span<const std::optional<float>> numbers) {
  // Operands past the end of the list read as missing, so a short destination array needs no check
  // of its own.
  const auto operand = [&](std::size_t i) { return i < numbers.size() ? finite(numbers[i]) : std::nullopt; };
  if (!fit) return DestUnknown{};
  if (fit_is(*fit, "XYZ")) {
    std::optional<float> zoom = operand(2);
    // In PDF a zoom of 0 means the same as null, keep the current zoom, so it becomes a missing
    // value; negative zooms go the same way.
    if (zoom && !(*zoom > 0)) zoom.reset();
    return DestXyz{operand(0), operand(1), zoom};
  }
  // The B forms fit the bounding box of the contents instead of the page; that difference is not
  // kept in the result.
  if (fit_is(*fit, "Fit") || fit_is(*fit, "FitB")) return DestFit{};
  if (fit_is(*fit, "FitH") || fit_is(*fit, "FitBH")) return DestFitH{operand(0)};
  if (fit_is(*fit, "FitV") || fit_is(*fit, "FitBV")) return DestFitV{operand(0)};
  if (fit_is(*fit, "FitR")) {
    const auto a = operand(0), b = operand(1), c = operand(2), d = operand(3);
    // A rectangle needs all four sides, unlike XYZ, where each operand may be missing by itself.
    if (!a || !b || !c || !d) return DestUnknown{};
    // Opposite corners are put in order, so (300, 400, 100, 200) becomes (100, 200, 300, 400).
    return DestFitR{std::min(*a, *c), std::min(*b, *d), std::max(*a, *c), std::max(*b, *d)};
  }
  return DestUnknown{};
}

}  // namespace quirelet::render
