// The two placement fragments the stamps share: one line of text, and a picture fitted into
// the page.
#include <algorithm>
#include <cmath>

#include "quirelet/edit/page_stamps.hpp"
#include "quirelet/edit/stamp_resources.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::edit {

// Tm sets an absolute position, so lines don't depend on one another. The caller has to open the
// text object and select a font.
std::string stamp_text_line(double x, double y, std::string_view text) {
  std::string line = "1 0 0 1 " + format_pdf_number(x) + " " + format_pdf_number(y) + " Tm ";
  const auto literal = fonts::pdf_literal_string(fonts::encode_single_byte_text(text));
  line.append(literal.begin(), literal.end());
  return line + " Tj\n";
}

std::string place_stamp_picture(const StampPicture& picture, double page_width, double page_height, double scale,
                                double rotation, double offset_x, double offset_y) {
  // The floor keeps a zero size from dividing by zero below.
  const double pw = std::max(picture.width, 0.01);
  const double ph = std::max(picture.height, 0.01);
  // A 300 by 200 picture on a 600 by 800 page gives min(2, 4) = 2; with scale 0.5, k is 1.
  const double fit = std::min(page_width / pw, page_height / ph);
  const double k = (std::isfinite(scale) && scale > 0 ? scale : 1.0) * fit;
  const double drawn_w = pw * k;
  const double drawn_h = ph * k;
  const auto matrix = [](std::initializer_list<double> numbers) {
    std::string text;
    for (const double n : numbers) text += format_pdf_number(n) + " ";
    return text + "cm";
  };
  // An image fills a unit square, so it's scaled to the full drawn size; other content already has
  // its own units. Both are centred on the origin.
  const std::string inner = picture.is_image ? matrix({drawn_w, 0, 0, drawn_h, drawn_w * -0.5, drawn_h * -0.5})
                                             : matrix({k, 0, 0, k, drawn_w * -0.5, drawn_h * -0.5});
  const double theta = rotation * 0.017453292519943295;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // The inner matrix applies first, so the picture turns about its own centre. The caller has to
  // save and restore the graphics state.
  return matrix({c, s, -s, c, page_width * 0.5 + offset_x, page_height * 0.5 + offset_y}) + "\n" + inner + "\n/QZPic" +
         std::to_string(picture.object.number) + " Do\n";
}

}  // namespace quirelet::edit
