/*
 * Translates a widget's /MK colours and /BS border settings into content operators for its
 * background and frame. widget_border_and_background resolves both dictionaries, paints the
 * background, then strokes the border and reports how much room it takes. Colours are first
 * written as fill operators and turned into stroking ones for the border. References are followed
 * at the dictionaries, the colour arrays and their elements.
 */
#include "widget_border.hpp"

#include <algorithm>
#include <vector>

#include "quirelet/annot/values.hpp"

namespace quirelet::forms::detail {

namespace {

std::optional<cos::CosDictionary> resolved_dictionary(const cos::CosDocument& doc, const cos::CosObject* value) {
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*value);
  if (const cos::CosDictionary* dict = resolved->dictionary_of()) return *dict;
  return std::nullopt;
}

std::string num(double value) {
  return annot::format_number(value);
}

}  // namespace

std::optional<std::string> mk_colour_operator(const cos::CosDocument& doc, const cos::CosDictionary* mk,
                                              std::string_view key) {
  if (mk == nullptr) return std::nullopt;
  const cos::CosObject* value = mk->get(key);
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*value);
  const cos::CosArray* array = resolved->as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  // Elements that don't resolve to numbers are skipped, and the count of those left picks the
  // colour space. Any other count, zero included, yields no operator, so nothing is painted.
  for (const cos::CosObject& item : *array) {
    const cos::ObjectRef element = doc.resolve(item);
    if (const auto number = element->as_number()) numbers.push_back(*number);
  }
  if (numbers.size() == 1) return num(numbers[0]) + " g";
  if (numbers.size() == 3) return num(numbers[0]) + " " + num(numbers[1]) + " " + num(numbers[2]) + " rg";
  if (numbers.size() == 4)
    return num(numbers[0]) + " " + num(numbers[1]) + " " + num(numbers[2]) + " " + num(numbers[3]) + " k";
  return std::nullopt;
}

std::string stroke_color_from_fill(std::string_view fill) {
  // Tries each space until the text after it is exactly an operator. "1 0 0 rg" matches at its
  // third space and becomes "1 0 0 RG"; a trailing space prevents a match and gives the default.
  for (std::size_t space = fill.find(' '); space != std::string_view::npos; space = fill.find(' ', space + 1)) {
    const std::string_view rest = fill.substr(space + 1);
    const std::string_view before = fill.substr(0, space);
    if (rest == "g") return std::string(before) + " G";
    if (rest == "rg") return std::string(before) + " RG";
    if (rest == "k") return std::string(before) + " K";
  }
  return "0 G";
}

BorderDrawing widget_border_and_background(const cos::CosDocument& doc, const cos::CosDictionary& widget, double width,
                                           double height) {
  BorderDrawing drawing;
  const std::optional<cos::CosDictionary> mk = resolved_dictionary(doc, widget.get("MK"));
  const cos::CosDictionary* mk_dict = mk ? &*mk : nullptr;
  if (const auto bg = mk_colour_operator(doc, mk_dict, "BG"))
    drawing.content += *bg + "\n0 0 " + num(width) + " " + num(height) + " re f\n";

  const std::optional<cos::CosDictionary> bs = resolved_dictionary(doc, widget.get("BS"));
  // Without a /BS entry the border is solid and one point wide.
  double w = 1;
  char style = 'S';
  if (bs) {
    if (const cos::CosObject* given = bs->get("W")) {
      const cos::ObjectRef resolved = doc.resolve(*given);
      if (const auto number = resolved->as_number()) w = std::max(*number, 0.0);
    }
    if (const cos::CosObject* s = bs->get("S")) {
      // A style name of more than one letter, or an empty one, leaves the solid default.
      if (const auto name = s->name(); name && name->size() == 1) style = (*name)[0];
    }
  }
  const auto bc = mk_colour_operator(doc, mk_dict, "BC");
  // The inset stays 0 here, even if a background was painted.
  if (!bc || !(w > 0)) return drawing;
  const std::string stroke = stroke_color_from_fill(*bc);
  // The line is centred at w / 2, so it covers the bottom strip from 0 to w. The inset still
  // applies to the four sides.
  if (style == 'U') {
    drawing.content +=
        stroke + "\n" + num(w) + " w\n0 " + num(w / 2) + " m " + num(width) + " " + num(w / 2) + " l S\n";
    drawing.inset = w;
    return drawing;
  }
  // The path runs half a line width inside the box: w = 2 in a 100 by 20 box gives "1 1 98 18 re".
  // The closing "[] 0 d" ends the dashes, which would otherwise carry over to strokes that follow
  // in the same stream, such as a check mark.
  drawing.content += stroke + "\n" + num(w) + " w\n" + (style == 'D' ? "[3] 0 d\n" : "") + num(w / 2) + " " +
                     num(w / 2) + " " + num(width - w) + " " + num(height - w) + " re S\n[] 0 d\n";
  drawing.inset = w;
  if (style == 'B' || style == 'I') {
    const std::string light = style == 'B' ? "1 g" : "0.5 g";
    const std::string dark = style == 'B' ? "0.5 g" : "0.75 g";
    const double W = width;
    const double H = height;
    // The light band lies just inside the border along the left and top, the dark one along the
    // right and bottom. With w = 2 in a 100 by 20 box the light corners are (2, 2), (2, 18), (98,
    // 18), (96, 16), (4, 16) and (4, 4). Both bands end in the same slanted edges, so they meet
    // without a gap.
    drawing.content += light + "\n" + num(w) + " " + num(w) + " m " + num(w) + " " + num(H - w) + " l " + num(W - w) +
                       " " + num(H - w) + " l " + num(W - 2 * w) + " " + num(H - 2 * w) + " l " + num(2 * w) + " " +
                       num(H - 2 * w) + " l " + num(2 * w) + " " + num(2 * w) + " l f\n";
    drawing.content += dark + "\n" + num(W - w) + " " + num(H - w) + " m " + num(W - w) + " " + num(w) + " l " +
                       num(w) + " " + num(w) + " l " + num(2 * w) + " " + num(2 * w) + " l " + num(W - 2 * w) + " " +
                       num(2 * w) + " l " + num(W - 2 * w) + " " + num(H - 2 * w) + " l f\n";
    // The band adds a second border width on each side.
    drawing.inset = 2 * w;
  }
  return drawing;
}

}  // namespace quirelet::forms::detail
