/*
 * Builds the drawing operators of note and attachment icons as PDF content stream text, colour and
 * line settings first, then the paths. Coordinates stay between 1 and 19 on both axes, so the
 * caller has to provide a box of about 20 by 20 units.
 */
#include "quirelet/annot/appearance.hpp"

namespace quirelet::annot {

std::string note_icon(std::string_view name, const RgbColor& color) {
  std::string out = fill_color_op(color);
  out += "0.25 0.25 0.25 RG 0.8 w 1 j 1 J\n";
  if (name == "Comment") {
    out +=
        "3 18.5 m 17 18.5 l 18.5 18.5 18.5 17 18.5 17 c 18.5 8 l 18.5 6.5 17 6.5 17 6.5 c 9.5 6.5 l 5 2 l 5.5 6.5 l "
        "3 6.5 l 1.5 6.5 1.5 8 1.5 8 c 1.5 17 l 1.5 18.5 3 18.5 3 18.5 c h B\n";
    out += "4.5 15 m 15.5 15 l 4.5 12.5 m 15.5 12.5 l 4.5 10 m 11.5 10 l S\n";
    return out;
  }
  // Every name other than "Comment" ends here: a sheet with its top right corner cut at 45
  // degrees, then the fold drawn over it.
  out += "3 19 m 13 19 l 17 15 l 17 1 l 3 1 l h B\n13 19 m 13 15 l 17 15 l S\n";
  out += "5.5 12 m 14.5 12 l 5.5 9 m 14.5 9 l 5.5 6 m 11.5 6 l S\n";
  return out;
}

std::string file_attachment_icon(std::string_view name, const RgbColor& color) {
  // Fill and stroke get the same colour because the icons mix outlined and filled shapes.
  std::string out = fill_color_op(color) + stroke_color_op(color);
  out += "1.2 w 1 j 1 J\n";
  if (name == "Tag") {
    out +=
        "3 10 m 8 15 l 17 15 l 17 5 l 8 5 l h S\n7.3 10 m 7.3 10.7 6.7 11.3 6 11.3 c 5.3 11.3 4.7 10.7 4.7 10 c 4.7 "
        "9.3 5.3 8.7 6 8.7 c 6.7 8.7 7.3 9.3 7.3 10 c f\n";
  } else if (name == "Graph") {
    out += "3 3 m 3 17 l 3 3 m 17 3 l S\n5 3 3 6 re 9 3 3 10 re 13 3 3 13 re f\n";
  } else if (name == "Paperclip") {
    out += "8 4 m 8 15 l 8 18 13 18 13 15 c 13 6 l 13 3 10 3 10 6 c 10 14 l S\n";
  } else {
    // Unknown names fall back to this pin, so an icon is drawn for any input.
    out +=
        "10 2 m 10 9 l S\n6 9 m 14 9 l 14 11 l 12 12 l 12 16 l 13.5 17 l 13.5 18.5 l 6.5 18.5 l 6.5 17 l 8 16 l 8 12 l "
        "6 11 l h f\n";
  }
  return out;
}

}  // namespace quirelet::annot
