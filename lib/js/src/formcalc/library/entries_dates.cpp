// Table entries of the date and time functions.
#include "dates.hpp"
#include "entry_args.hpp"

namespace quirelet::js::formcalc {
namespace {

// The picture of argument `i` when it is written, else the given default.
FormCalcResult<std::string> picture_arg(FormCalcContext& context, Arguments arguments, std::size_t i,
                                        std::string_view fallback) {
  // Only an argument that is not there gets the fallback; a written empty text is passed on as the
  // picture.
  if (arguments.size() <= i) return std::string(fallback);
  return formcalc_text_arg(context, arguments, i);
}

}  // namespace

// Reads the clock afresh on every call, so calls on either side of midnight UTC give different
// days.
Entry call_date(FormCalcContext& /*context*/, Arguments /*arguments*/) {
  return FormCalcValue::of_number(static_cast<double>(day_number_at(utc_ticks_now())));
}

// This clock reading is separate from the one in call_date, so a date and a time taken one after
// the other can belong to different days.
Entry call_time(FormCalcContext& /*context*/, Arguments /*arguments*/) {
  return FormCalcValue::of_number(static_cast<double>(milliseconds_of_day_at(utc_ticks_now())));
}

// Text that cannot be read gives 0 and not an error; only a failed argument read fails the call.
Entry call_date2num(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  const auto picture = picture_arg(context, arguments, 1, kIsoDatePicture);
  if (!picture) return std::unexpected(picture.error());
  return FormCalcValue::of_number(static_cast<double>(date_text_to_day_number(*text, *picture)));
}

// Compact text works too, through the fallback pictures: "19700101" does not fit the ISO picture,
// then reads as compact and gives 25568.
Entry call_isodate2num(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  return FormCalcValue::of_number(static_cast<double>(date_text_to_day_number(*text, kIsoDatePicture)));
}

// With the picture "YYYY-MM-DD", 25568.9 is truncated to 25568 and gives "1970-01-01". A number
// that has no text, such as NaN, gives null.
Entry call_num2date(FormCalcContext& context, Arguments arguments) {
  const auto number = formcalc_number_arg(context, arguments, 0);
  if (!number) return std::unexpected(number.error());
  const auto picture = picture_arg(context, arguments, 1, kDefaultDatePicture);
  if (!picture) return std::unexpected(picture.error());
  return text_or_null(day_number_to_text(*number, *picture));
}

// No argument and a style outside 1 to 4 both end at the default picture.
Entry call_datefmt(FormCalcContext& context, Arguments arguments) {
  if (arguments.empty()) return FormCalcValue::of_text(std::string(kDefaultDatePicture));
  const auto style = formcalc_number_arg(context, arguments, 0);
  if (!style) return std::unexpected(style.error());
  return FormCalcValue::of_text(std::string(date_picture_of_style(*style)));
}

// The answer is constant, and a style argument is not even evaluated.
Entry call_timefmt(FormCalcContext& /*context*/, Arguments /*arguments*/) {
  return FormCalcValue::of_text(std::string(kTimePicture));
}

// "01:30:00" gives 5400000.
Entry call_time2num(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  return FormCalcValue::of_number(time_text_to_milliseconds(*text));
}

// 90061000 is 25 hours, 1 minute and 1 second, which wraps to "01:01:01". A negative count gives
// null.
Entry call_num2time(FormCalcContext& context, Arguments arguments) {
  const auto milliseconds = formcalc_number_arg(context, arguments, 0);
  if (!milliseconds) return std::unexpected(milliseconds.error());
  return text_or_null(milliseconds_to_time_text(*milliseconds));
}

}  // namespace quirelet::js::formcalc
