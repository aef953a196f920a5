#pragma once
// A one-page Letter form whose widgets have no appearance or a blank, stale one, the values
// left for the viewer to draw: a text field holding non-Latin text, a list box with one option
// chosen, a ticked check box without /AS, and a text field whose appearance is older than its
// value. Whether the form asks viewers to make appearances is the caller's choice.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/testing/testing.hpp"

namespace quirelet::testing {

// Where one field draws its value, in page units (x0, y0, x1, y1).
struct ValueBox {
  std::string_view field;
  std::array<double, 4> box;
};

// The text "salad πʬ" of the text field, as its UTF-16 text string.
inline constexpr std::string_view kSaladValue = "<FEFF00730061006C00610064002003C002AC>";

// The boxes inside each widget where its value is drawn: the text's line, the list's first
// (unchosen) row, the check box's mark and the stale field's line.
inline constexpr std::array<ValueBox, 4> kValueBoxes{{
    {"Dish", {54, 704, 150, 726}},
    {"Sides", {52, 664, 150, 678}},
    {"Vegan", {52, 552, 68, 568}},
    {"Note", {54, 504, 150, 526}},
}};

inline std::string unmade_appearance_form(bool need_appearances) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>");
  pdf.add(std::string("<< /Fields [5 0 R 6 0 R 7 0 R 8 0 R] /NeedAppearances ") +
          (need_appearances ? "true" : "false") + " /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 9 0 R >> >> >>");
  pdf.add("<< /FT /Tx /T (Dish) /V " + std::string(kSaladValue) +
          " /Type /Annot /Subtype /Widget /F 4 /Rect [50 700 300 730] /P 3 0 R /DA (/Helv 14 Tf 0 g) >>");
  pdf.add(
      "<< /FT /Ch /T (Sides) /Opt [(Rice) (Beans) (Corn)] /V (Beans) /Type /Annot /Subtype /Widget /F 4 "
      "/Rect [50 600 200 680] /P 3 0 R /DA (/Helv 12 Tf 0 g) >>");
  pdf.add("<< /FT /Btn /T (Vegan) /V /Yes /Type /Annot /Subtype /Widget /F 4 /Rect [50 550 70 570] /P 3 0 R >>");
  pdf.add(
      "<< /FT /Tx /T (Note) /V (Soup) /Type /Annot /Subtype /Widget /F 4 /Rect [50 500 300 530] /P 3 0 R "
      "/DA (/Helv 14 Tf 0 g) /AP << /N 10 0 R >> >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 250 30]", "");
  return pdf.build("/Root 1 0 R");
}

// Pixels darker than mid-grey in every channel inside `box` of a drawn Letter page: four bytes a
// pixel, `width` pixels a row, `scale` pixels a page unit, the top row at the page's top edge.
// The list's highlight of the chosen row is lighter than that, so only drawn text and marks count.
inline std::size_t dark_pixels_in(std::span<const std::uint8_t> rgba, std::size_t width, double scale,
                                  const std::array<double, 4>& box) {
  constexpr double kPageHeight = 792;
  std::size_t dark = 0;
  const auto first_row = static_cast<std::size_t>(std::floor((kPageHeight - box[3]) * scale));
  const auto last_row = static_cast<std::size_t>(std::ceil((kPageHeight - box[1]) * scale));
  const auto first_column = static_cast<std::size_t>(std::floor(box[0] * scale));
  const auto last_column = static_cast<std::size_t>(std::ceil(box[2] * scale));
  for (std::size_t row = first_row; row < last_row; ++row)
    for (std::size_t column = first_column; column < last_column && column < width; ++column) {
      const std::size_t at = (row * width + column) * 4;
      if (at + 2 >= rgba.size()) return dark;
      if (rgba[at] < 128 && rgba[at + 1] < 128 && rgba[at + 2] < 128) ++dark;
    }
  return dark;
}

}  // namespace quirelet::testing
