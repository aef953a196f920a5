/*
 * Holds the table of text stamps and draws a stamp as a PDF content stream. A kind is just an
 * index into that table; both lookups return only indexes inside it, which is why the accessors
 * read the table without a check. The drawing code emits the frame first, then the label fitted
 * and centred inside it, then an optional smaller by-line, and finally wraps the stream with its
 * fonts. All coordinates are those of the given rectangle, which also serves as the bounding box,
 * so nothing is translated.
 */
#include <algorithm>
#include <array>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::annot {
namespace {

// name is the key used for lookup and must be unique; text is what gets drawn and may repeat, as
// APPROVED does.
struct TextStampEntry {
  std::string_view name;
  std::string_view text;
  RgbColor color;
};

constexpr RgbColor kGreen{0.13, 0.55, 0.13};
constexpr RgbColor kRed{0.8, 0.1, 0.1};
constexpr RgbColor kBlue{0.1, 0.3, 0.7};
constexpr RgbColor kOrange{0.85, 0.35, 0.05};

// The order of the rows matters. Positions 12 to 16 get the pointed banner below, and
// stamp_default_size relies on the same positions through its own label table, so the two tables
// have to be changed together.
constexpr std::array<TextStampEntry, TextStampKind::kCount> kTextStamps{{
    {"Approved", "APPROVED", kGreen},
    {"QZCompleted", "COMPLETED", kGreen},
    {"Confidential", "CONFIDENTIAL", kRed},
    {"Draft", "DRAFT", kBlue},
    {"Final", "FINAL", kGreen},
    {"ForComment", "FOR COMMENT", kBlue},
    {"ForPublicRelease", "FOR PUBLIC RELEASE", kBlue},
    {"QZInformationOnly", "INFORMATION ONLY", kBlue},
    {"NotApproved", "NOT APPROVED", kRed},
    {"NotForPublicRelease", "NOT FOR PUBLIC RELEASE", kRed},
    {"QZPreliminaryResults", "PRELIMINARY RESULTS", kBlue},
    {"QZVoid", "VOID", kRed},
    {"QZAccepted", "ACCEPTED", kGreen},
    {"QZInitialHere", "INITIAL HERE", kOrange},
    {"QZRejected", "REJECTED", kRed},
    {"QZSignHere", "SIGN HERE", kOrange},
    {"QZWitness", "WITNESS", kOrange},
    {"QZDynApproved", "APPROVED", kGreen},
    {"QZDynConfidential", "CONFIDENTIAL", kRed},
    {"QZDynReceived", "RECEIVED", kGreen},
    {"QZDynReviewed", "REVIEWED", kGreen},
    {"QZDynRevised", "REVISED", kBlue},
}};

// Appends "v " for each number.
void numbers(std::string& out, std::initializer_list<double> values) {
  for (const double v : values) {
    append_number(out, v);
    out += ' ';
  }
}

// Text is encoded to single bytes before it is quoted, so that the quoting works on the bytes that
// go into the stream.
void literal(std::string& out, std::string_view text) {
  const auto encoded = fonts::encode_single_byte_text(text);
  const auto quoted = fonts::pdf_literal_string(encoded);
  out.append(quoted.begin(), quoted.end());
}

}  // namespace

// Matches the whole name with exact case; an unknown name gives nullopt, not a default stamp.
std::optional<TextStampKind> TextStampKind::from_name(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kTextStamps.size(); ++i)
    if (kTextStamps[i].name == name) return TextStampKind(i);
  return std::nullopt;
}

std::optional<TextStampKind> TextStampKind::from_index(std::size_t index) noexcept {
  if (index >= kTextStamps.size()) return std::nullopt;
  return TextStampKind(index);
}

std::string_view TextStampKind::text() const noexcept {
  return kTextStamps[index_].text;
}

RgbColor TextStampKind::default_color() const noexcept {
  return kTextStamps[index_].color;
}

cos::CosObject build_text_stamp_appearance(TextStampKind kind, const Box& rect, const RgbColor& color,
                                           const std::optional<std::string>& by_line, double opacity,
                                           cos::CosDictionary resources) {
  const double x0 = rect.x0, y0 = rect.y0, x1 = rect.x1, y1 = rect.y1;
  const double height = y1 - y0;
  const bool sign_here = kind.index() >= 12 && kind.index() <= 16;
  std::string out;
  // GS0 must already be in the resources passed in when opacity is below 1, as only the fonts are
  // added here.
  if (opacity < 1) out += "/GS0 gs\n";
  // The line is 7% of the height, held between 1 and 3: height 30 gives 2.1 and height 10 gives 1.
  // Half of it plus 0.5 is then kept clear on each side, since a stroke spreads both ways from its
  // path and would be cut off at the bounding box.
  const double lw = std::min(std::max(0.07 * height, 1.0), 3.0);
  const double inset = lw / 2 + 0.5;
  const double left = x0 + inset, bottom = y0 + inset, right = x1 - inset, top = y1 - inset;
  if (sign_here) {
    out += fill_color_op(color) + stroke_color_op(color);
    append_number(out, lw);
    out += " w 1 j\n";
    // Five corners form a banner whose tip is at the middle of the left edge and whose body starts
    // at 45% of the height, 13.5 for height 30.
    numbers(out, {left, y0 + height / 2});
    out += "m ";
    numbers(out, {x0 + 0.45 * height, top});
    out += "l ";
    numbers(out, {right, top});
    out += "l ";
    numbers(out, {right, bottom});
    out += "l ";
    numbers(out, {x0 + 0.45 * height, bottom});
    out += "l h B\n";
  } else {
    // Mixes 12% of the colour into white: a component of 0.1 becomes 1 - 0.12 * 0.9 = 0.892, light
    // enough for the label in the full colour to stand out.
    const RgbColor tint{1 - 0.12 * (1 - color.r), 1 - 0.12 * (1 - color.g), 1 - 0.12 * (1 - color.b)};
    const double r = std::min(0.2 * height, 8.0);
    // The usual factor for drawing a quarter circle as one Bezier curve: control points sit k * r
    // from the ends of the arc.
    constexpr double k = 0.55228475;
    out += fill_color_op(tint) + stroke_color_op(color);
    append_number(out, lw);
    out += " w\n";
    numbers(out, {left + r, bottom});
    out += "m ";
    numbers(out, {right - r, bottom});
    out += "l ";
    numbers(out, {right - r + k * r, bottom, right, bottom + r - k * r, right, bottom + r});
    out += "c ";
    numbers(out, {right, top - r});
    out += "l ";
    numbers(out, {right, top - r + k * r, right - r + k * r, top, right - r, top});
    out += "c ";
    numbers(out, {left + r, top});
    out += "l ";
    numbers(out, {left + r - k * r, top, left, top - r + k * r, left, top - r});
    out += "c ";
    numbers(out, {left, bottom + r});
    out += "l ";
    numbers(out, {left, bottom + r - k * r, left + r - k * r, bottom, left + r, bottom});
    out += "c h B\n";
  }
  // The text area of a banner begins after its tip, so the label is centred on the body and not on
  // the whole shape.
  const double xl = sign_here ? x0 + 0.45 * height : x0 + 2 * lw;
  const double available = (x1 - 2 * lw) - xl;
  const double room = available - 4;
  const std::string_view text = kind.text();
  const double f0 = by_line ? 0.5 * height : 0.52 * height;
  const double w0 = fonts::standard_font_text_width(text, f0);
  // Text width grows in proportion to font size, so a single division finds the size that fits.
  // The measured width is raised by 12% first: with room 90 and width 100 at size 15.6, the size
  // becomes 15.6 * 90 / 112, about 12.5.
  const double f = room < 1.12 * w0 ? f0 * room / (1.12 * w0) : f0;
  const double w1 = fonts::standard_font_text_width(text, f);
  const double tx = xl + (available - 1.12 * w1) / 2;
  // Alone, the label is centred by taking capitals as 0.72 of the font size: height 30 and size
  // 15.6 put the baseline 9.38 above the bottom. With a by-line the baseline moves to 48% of the
  // height, leaving space for the second line at 18%.
  const double ty = by_line ? y0 + 0.48 * height : y0 + (height - 0.72 * f) / 2;
  out += "BT\n";
  // White on the solid banner, the stamp colour on the tinted box. The by-line sets no colour of
  // its own and inherits this one.
  out += fill_color_op(sign_here ? RgbColor{1, 1, 1} : color);
  out += "/HelvB ";
  append_number(out, f);
  out += " Tf\n1 0 0 1 ";
  numbers(out, {tx, ty});
  out += "Tm ";
  literal(out, text);
  out += " Tj\n";
  if (by_line) {
    const double g0 = 0.22 * height;
    const double wb0 = fonts::standard_font_text_width(*by_line, g0);
    // An empty by-line has no width to scale by; dividing by it would write an infinite size.
    const double g = wb0 > 0 && room < wb0 ? g0 * room / wb0 : g0;
    const double wb1 = fonts::standard_font_text_width(*by_line, g);
    out += "/Helv ";
    append_number(out, g);
    // Tm sets an absolute position, so the by-line does not depend on where the label ended.
    out += " Tf\n1 0 0 1 ";
    numbers(out, {xl + (available - wb1) / 2, y0 + 0.18 * height});
    out += "Tm ";
    literal(out, *by_line);
    out += " Tj\n";
  }
  out += "ET\n";
  cos::CosDictionary fonts;
  // These keys must match the font names written into the stream above. Setting /Font replaces a
  // font dictionary the caller may have supplied.
  fonts.set("HelvB", standard_font_dictionary("Helvetica-Bold"));
  fonts.set("Helv", standard_font_dictionary("Helvetica"));
  resources.set("Font", cos::CosObject(std::move(fonts)));
  return make_appearance_stream({x0, y0, x1, y1}, out, std::move(resources));
}

}  // namespace quirelet::annot
