// Reading and writing Measure dictionaries. Only the rectilinear form with one number format
// per axis is understood; anything richer is refused by name rather than read half right.
#include <array>
#include <cmath>

#include "quirelet/measure/scale.hpp"

namespace quirelet::measure {
namespace {

MeasureError fail(const char* text) {
  return MeasureError::message(text);
}

// The decimal places a number format's D entry asks for; none when it is a refused value.
std::optional<std::uint8_t> places_from_denominator(const cos::CosObject* value) {
  // A missing D means two decimals. So does one that is not a whole number, such as 0.5, whereas a
  // whole number that is not a power of ten up to 1000000 is refused.
  if (value == nullptr) return 2;
  std::optional<double> number;
  if (const auto* integer = value->as_integer()) number = static_cast<double>(*integer);
  if (const auto* real = value->as_real()) number = *real;
  if (!number || !std::isfinite(*number) || std::floor(*number) != *number) return 2;
  double power = 1;
  // Compares D with 1, 10, 100 and so on: 100 matches on the third pass and gives 2 places, while
  // 50, 0 or -10 match nothing.
  for (std::uint8_t places = 0; places <= 6; ++places, power *= 10) {
    if (*number == power) return places;
  }
  return std::nullopt;
}

std::string text_entry(const cos::CosDictionary& dict, std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  // A missing entry and one of another type both read as empty text. For a unit this is caught
  // later, when the scale is validated.
  const cos::CosString* string = value != nullptr ? value->as_string() : nullptr;
  return string != nullptr ? cos::decode_text_string(*string) : std::string{};
}

cos::CosObject text_object(std::string_view text) {
  return cos::CosObject(cos::CosString::from_text(text));
}

}  // namespace

std::expected<NumberFormat, MeasureError> read_number_format(const cos::CosDocument& document,
                                                             const cos::CosDictionary& measure, std::string_view key) {
  const cos::CosObject* entry = measure.get(key);
  if (entry == nullptr) return std::unexpected(fail("measurement scale lacks a number format"));
  const cos::ObjectRef array_object = document.resolve(*entry);
  const cos::CosArray* array = array_object->as_array();
  if (array == nullptr) return std::unexpected(fail("invalid measurement number format"));
  // Several elements describe a compound reading such as feet and inches, which a single factor
  // and unit cannot hold.
  if (array->size() != 1) return std::unexpected(fail("compound measurement units are not supported yet"));
  const cos::ObjectRef element = document.resolve(array->front());
  const cos::CosDictionary* format = element->dictionary_of();
  if (format == nullptr) return std::unexpected(fail("invalid number format dictionary"));

  NumberFormat result;
  const std::optional<std::string_view> kind = format->get_name("F");
  // R rounds to a whole number, so no decimals are shown and D is not looked at. A missing F is
  // treated like D, the decimal form.
  if (kind && *kind == "R") {
    result.precision = 0;
  } else if (kind && *kind != "D") {
    return std::unexpected(fail("fractional measurement formats are not supported yet"));
  } else {
    const auto places = places_from_denominator(format->get("D"));
    if (!places) return std::unexpected(fail("unsupported measurement precision"));
    result.precision = *places;
  }
  result.unit = text_entry(*format, "U");
  const cos::CosObject* factor = format->get("C");
  const std::optional<double> number = factor != nullptr ? factor->as_number() : std::nullopt;
  if (!number) return std::unexpected(fail("missing conversion factor"));
  result.factor = *number;
  return result;
}

std::expected<MeasureScale, MeasureError> read_measure_dictionary(const cos::CosDocument& document,
                                                                  const cos::CosObject& object) {
  const cos::ObjectRef resolved = document.resolve(object);
  const cos::CosDictionary* measure = resolved->dictionary_of();
  if (measure == nullptr) return std::unexpected(fail("invalid measure dictionary"));
  // A missing Subtype is accepted as rectilinear.
  if (const auto subtype = measure->get_name("Subtype"); subtype && *subtype != "RL") {
    return std::unexpected(fail("only rectilinear measurement scales are supported"));
  }
  MeasureScale scale;
  const auto x = read_number_format(document, *measure, "X");
  if (!x) return std::unexpected(x.error());
  scale.x = x->factor;
  // Without a Y entry the X factor holds for both axes.
  scale.y = x->factor;
  scale.unit = x->unit;
  if (measure->contains("Y")) {
    const auto y = read_number_format(document, *measure, "Y");
    if (!y) return std::unexpected(y.error());
    const cos::CosObject* cyx = measure->get("CYX");
    const std::optional<double> ratio = cyx != nullptr ? cyx->as_number() : std::nullopt;
    if (!ratio) return std::unexpected(fail("Y scale requires CYX for lengths and areas"));
    // CYX converts Y's unit into X's, so both axes end up in the one unit the scale keeps. With X
    // at 1 ft, Y at 12 in and CYX 1/12, the y factor becomes 12 * 1/12 = 1.
    scale.y = y->factor * *ratio;
  }
  const auto distance = read_number_format(document, *measure, "D");
  if (!distance) return std::unexpected(distance.error());
  // The scale has a single unit label for coordinates and lengths, so a D entry in another unit,
  // say X in feet and D in miles, has no place to go.
  if (distance->unit != scale.unit) {
    return std::unexpected(fail("different coordinate and distance units are not supported yet"));
  }
  scale.distance_factor = distance->factor;
  // The decimal places come from the distance format alone; those of X, Y and A are read, and can
  // cause a refusal, but are not kept.
  scale.precision = distance->precision;
  const auto area = read_number_format(document, *measure, "A");
  if (!area) return std::unexpected(area.error());
  scale.area_factor = area->factor;
  scale.area_unit = area->unit;
  scale.ratio = text_entry(*measure, "R");
  // The factors and labels come straight from the document, so their ranges are checked only here,
  // once the scale is complete.
  if (auto valid = scale.validate(); !valid) return std::unexpected(valid.error());
  return scale;
}

cos::CosObject write_number_format(std::uint8_t precision, std::string_view unit, double factor) {
  cos::CosDictionary format;
  format.set("Type", cos::CosObject::new_name("NumberFormat"));
  format.set("U", text_object(unit));
  format.set("C", cos::CosObject(factor));
  // Zero places are written as R without a D entry, which read_number_format turns back into 0; a
  // decimal format lacking D would read back as 2.
  format.set("F", cos::CosObject::new_name(precision > 0 ? "D" : "R"));
  if (precision > 0) {
    std::int64_t denominator = 1;
    // Three places give 1000. This function does not validate the precision, so the stop at 18
    // keeps the product within 64 bits.
    for (std::uint8_t i = 0; i < precision && i < 18; ++i) denominator *= 10;
    format.set("D", cos::CosObject(denominator));
  }
  // Keeps trailing zeros, so that 2.50 is not shortened to 2.5.
  format.set("FD", cos::CosObject(true));
  format.set("SS", cos::CosObject::new_string(""));
  return cos::CosObject(cos::CosArray{cos::CosObject(std::move(format))});
}

std::expected<cos::CosObject, MeasureError> write_measure_dictionary(const MeasureScale& scale) {
  if (auto valid = scale.validate(); !valid) return std::unexpected(valid.error());
  cos::CosDictionary measure;
  measure.set("Type", cos::CosObject::new_name("Measure"));
  measure.set("Subtype", cos::CosObject::new_name("RL"));
  measure.set("R", text_object(scale.ratio));
  measure.set("X", write_number_format(scale.precision, scale.unit, scale.x));
  // Y is written only when the axes differ. Its factor is already expressed in the shared unit, so
  // CYX is 1 and reading multiplies back to the same value; leaving CYX out would make
  // read_measure_dictionary refuse the scale.
  if (scale.y != scale.x) {
    measure.set("Y", write_number_format(scale.precision, scale.unit, scale.y));
    measure.set("CYX", cos::CosObject(1.0));
  }
  measure.set("D", write_number_format(scale.precision, scale.unit, scale.distance_factor));
  measure.set("A", write_number_format(scale.precision, scale.area_unit, scale.area_factor));
  return cos::CosObject(std::move(measure));
}

}  // namespace quirelet::measure
