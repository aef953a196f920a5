// Table entries of the text functions.
#include "counts.hpp"
#include "entry_args.hpp"
#include "pictures.hpp"
#include "strings.hpp"

namespace quirelet::js::formcalc {
namespace {

// Adapter for functions from text to text. Transform sees a view of the text read here, so it has
// to return a string of its own.
template <std::string (*Transform)(std::string_view)>
Entry transformed(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  return FormCalcValue::of_text(Transform(*text));
}

// Gives left_trimmed the owned string result that transformed requires of its template argument.
std::string left_trim_copy(std::string_view text) {
  return std::string(left_trimmed(text));
}
std::string right_trim_copy(std::string_view text) {
  return std::string(right_trimmed(text));
}

// A text and a number, as left and right read them.
template <std::string (*Piece)(std::string_view, double)>
Entry piece(FormCalcContext& context, Arguments arguments) {
  // The text is read before the number, so if both would fail, the error of the text is the one
  // reported.
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  const auto count = formcalc_number_arg(context, arguments, 1);
  if (!count) return std::unexpected(count.error());
  return FormCalcValue::of_text(Piece(*text, *count));
}

// Text argument `i` when it is written, else `fallback`.
FormCalcResult<std::string> optional_text(FormCalcContext& context, Arguments arguments, std::size_t i,
                                          std::string_view fallback) {
  // The fallback replaces an argument that is not there; a written empty text stays empty.
  if (arguments.size() <= i) return std::string(fallback);
  return formcalc_text_arg(context, arguments, i);
}

// Two layers with different meanings: the outer one says whether reading failed, the inner one
// whether the argument was written at all. Callers must test the outer one before looking at the
// inner.
FormCalcResult<std::optional<double>> optional_number(FormCalcContext& context, Arguments arguments, std::size_t i) {
  if (arguments.size() <= i) return std::optional<double>();
  const auto number = formcalc_number_arg(context, arguments, i);
  if (!number) return std::unexpected(number.error());
  return std::optional<double>(*number);
}

// Adapter shared by encode and decode, so both fall back to the same kind, "url", and a text
// encoded without a kind is decoded under that kind too.
template <std::string (*Code)(std::string_view, std::string_view)>
Entry coded(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  const auto kind = optional_text(context, arguments, 1, "url");
  if (!kind) return std::unexpected(kind.error());
  return FormCalcValue::of_text(Code(*text, *kind));
}

}  // namespace

Entry call_lower(FormCalcContext& context, Arguments arguments) {
  return transformed<lower_text>(context, arguments);
}
Entry call_upper(FormCalcContext& context, Arguments arguments) {
  return transformed<upper_text>(context, arguments);
}
Entry call_ltrim(FormCalcContext& context, Arguments arguments) {
  return transformed<left_trim_copy>(context, arguments);
}
Entry call_rtrim(FormCalcContext& context, Arguments arguments) {
  return transformed<right_trim_copy>(context, arguments);
}
// Shares its argument reading with call_right; the two differ only in the function that cuts the
// piece.
Entry call_left(FormCalcContext& context, Arguments arguments) {
  return piece<left_text>(context, arguments);
}
Entry call_right(FormCalcContext& context, Arguments arguments) {
  return piece<right_text>(context, arguments);
}
Entry call_encode(FormCalcContext& context, Arguments arguments) {
  return coded<encode_text>(context, arguments);
}
Entry call_decode(FormCalcContext& context, Arguments arguments) {
  return coded<decode_text>(context, arguments);
}

// Reports whatever unit text_length counts in, which need not be the byte size that call_concat
// limits.
Entry call_len(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  return FormCalcValue::of_number(static_cast<double>(text_length(*text)));
}

// The text searched comes first and the part looked for second.
Entry call_at(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  const auto part = formcalc_text_arg(context, arguments, 1);
  if (!part) return std::unexpected(part.error());
  return FormCalcValue::of_number(static_cast<double>(text_position(*text, *part)));
}

// Joins the arguments in the order written, evaluating each one just before it is appended.
// Without arguments the result is an empty text.
Entry call_concat(FormCalcContext& context, Arguments arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto text = formcalc_text_arg(context, arguments, i);
    if (!text) return std::unexpected(text.error());
    joined += *text;
    // Tested after every append, so the text never grows past the limit by more than one argument,
    // and the arguments after that are not evaluated. A text of exactly kMaxTextBytes is accepted.
    // The wording is one that is_limit_error recognises, so exists does not swallow it.
    if (joined.size() > kMaxTextBytes) return std::unexpected("a string is too long");
  }
  return FormCalcValue::of_text(std::move(joined));
}

// Start and count have no fallback here: they are always asked for, and a missing one is left to
// formcalc_number_arg.
Entry call_substr(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  const auto start = formcalc_number_arg(context, arguments, 1);
  if (!start) return std::unexpected(start.error());
  const auto count = formcalc_number_arg(context, arguments, 2);
  if (!count) return std::unexpected(count.error());
  return FormCalcValue::of_text(sub_text(*text, *start, *count));
}

// Reads text, start, number to remove and text to insert, in that order, before anything is
// changed.
Entry call_stuff(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  const auto start = formcalc_number_arg(context, arguments, 1);
  if (!start) return std::unexpected(start.error());
  const auto removed = formcalc_number_arg(context, arguments, 2);
  if (!removed) return std::unexpected(removed.error());
  const auto insert = optional_text(context, arguments, 3, "");
  if (!insert) return std::unexpected(insert.error());
  // The result can be an error, unlike that of sub_text, and so is tested before it is moved out.
  auto result = stuff_text(*text, *start, *removed, *insert);
  if (!result) return std::unexpected(result.error());
  return FormCalcValue::of_text(std::move(*result));
}

// The count goes to space_text as read, fractions and negative numbers included, so any limit on
// it belongs there.
Entry call_space(FormCalcContext& context, Arguments arguments) {
  const auto count = formcalc_number_arg(context, arguments, 0);
  if (!count) return std::unexpected(count.error());
  return FormCalcValue::of_text(space_text(*count));
}

// Without a third argument the replacement is empty, so what is found is removed.
Entry call_replace(FormCalcContext& context, Arguments arguments) {
  const auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return std::unexpected(text.error());
  const auto find = formcalc_text_arg(context, arguments, 1);
  if (!find) return std::unexpected(find.error());
  const auto with = optional_text(context, arguments, 2, "");
  if (!with) return std::unexpected(with.error());
  auto result = replace_text(*text, *find, *with);
  if (!result) return std::unexpected(result.error());
  return FormCalcValue::of_text(std::move(*result));
}

// Width and precision are passed on as optionals, so number_in_width chooses what an omitted one
// means and can tell it from a written 0.
Entry call_str(FormCalcContext& context, Arguments arguments) {
  const auto value = formcalc_number_arg(context, arguments, 0);
  if (!value) return std::unexpected(value.error());
  const auto width = optional_number(context, arguments, 1);
  if (!width) return std::unexpected(width.error());
  const auto precision = optional_number(context, arguments, 2);
  if (!precision) return std::unexpected(precision.error());
  return FormCalcValue::of_text(number_in_width(*value, *width, *precision));
}

Entry call_wordnum(FormCalcContext& context, Arguments arguments) {
  const auto value = formcalc_number_arg(context, arguments, 0);
  if (!value) return std::unexpected(value.error());
  const auto style = optional_number(context, arguments, 1);
  if (!style) return std::unexpected(style.error());
  // An empty optional never equals 2.0, so an omitted style selects the same wording as any style
  // other than 2.
  return FormCalcValue::of_text(number_in_words(*value, *style == 2.0));
}

// The value is evaluated but not converted at first, because the picture decides whether it is
// needed as a text or as a number.
Entry call_format(FormCalcContext& context, Arguments arguments) {
  const auto picture = formcalc_text_arg(context, arguments, 0);
  if (!picture) return std::unexpected(picture.error());
  const auto value = formcalc_eval_arg(context, arguments, 1);
  if (!value) return std::unexpected(value.error());
  // A date picture takes the value as text; every other picture falls through to the number
  // conversion below.
  if (is_format_date_picture(*picture))
    return FormCalcValue::of_text(format_date(*picture, formcalc_to_text(context, *value)));
  return FormCalcValue::of_text(format_number(*picture, formcalc_to_number(context, *value)));
}

// The result kind follows the picture and the text: a number, a text for a date, or null.
Entry call_parse(FormCalcContext& context, Arguments arguments) {
  const auto picture = formcalc_text_arg(context, arguments, 0);
  if (!picture) return std::unexpected(picture.error());
  const auto text = formcalc_text_arg(context, arguments, 1);
  if (!text) return std::unexpected(text.error());
  ParsedText parsed = parse_with_picture(*picture, *text);
  // The alternatives are tested by type, so the double must stay the number and the string the
  // date. The pointers are not const, which lets the date text be moved out and not copied.
  if (auto* number = std::get_if<double>(&parsed)) return FormCalcValue::of_number(*number);
  if (auto* date = std::get_if<std::string>(&parsed)) return FormCalcValue::of_text(std::move(*date));
  // Reached when the parsed value holds neither a number nor a date; this is a null result, not an
  // error.
  return FormCalcValue::null();
}

}  // namespace quirelet::js::formcalc
