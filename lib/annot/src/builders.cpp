/*
 * Turns plain values such as points, colours, dates and text into the entries of annotation
 * dictionaries, and reads number lists back from a document. A caller starts from
 * new_annotation_entries and then adds borders, endings, colours or rich text to the same
 * dictionary. set_rich_text has to come late, because it derives its output from entries that are
 * already there. Bounds are gathered by passing one optional box through successive calls. Only
 * link_popup changes a document.
 */
#include "quirelet/annot/builders.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/base/chars.hpp"

namespace quirelet::annot {
namespace {

// Positions matter, because stamp_name looks names up by index: inserting or reordering entries
// changes which stamp an index gives.
constexpr std::array<std::string_view, 22> kStampNames{
    "Approved",      "QZCompleted",         "Confidential",         "Draft",
    "Final",         "ForComment",          "ForPublicRelease",     "QZInformationOnly",
    "NotApproved",   "NotForPublicRelease", "QZPreliminaryResults", "QZVoid",
    "QZAccepted",    "QZInitialHere",       "QZRejected",           "QZSignHere",
    "QZWitness",     "QZDynApproved",       "QZDynConfidential",    "QZDynReceived",
    "QZDynReviewed", "QZDynRevised"};

// NaN is turned into 0 first, since std::clamp would hand it back unchanged.
double clamp01(double x) {
  return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
}

// Widens the box axis by axis, so a NaN in one coordinate does not spoil the other. Starting from
// (NaN, 5), the box has y from 5 to 5 and an open x; adding (3, 7) makes it x from 3 to 3 and y
// from 5 to 7.
void grow(std::optional<Box>& box, const Point& p) {
  if (!box) {
    if (std::isnan(p.x) || std::isnan(p.y)) {
      // A point with a NaN coordinate cannot start a box; its other coordinate still counts
      // once a box exists.
      if (std::isnan(p.x) && std::isnan(p.y)) return;
    }
    box = Box{p.x, p.y, p.x, p.y};
    if (std::isnan(p.x)) box->x0 = box->x1 = std::nan("");
    if (std::isnan(p.y)) box->y0 = box->y1 = std::nan("");
    return;
  }
  if (!std::isnan(p.x)) {
    // A NaN edge means that no x has been seen yet, so the first real one replaces it instead of
    // being compared with it.
    box->x0 = std::isnan(box->x0) ? p.x : std::min(box->x0, p.x);
    box->x1 = std::isnan(box->x1) ? p.x : std::max(box->x1, p.x);
  }
  if (!std::isnan(p.y)) {
    box->y0 = std::isnan(box->y0) ? p.y : std::min(box->y0, p.y);
    box->y1 = std::isnan(box->y1) ? p.y : std::max(box->y1, p.y);
  }
}

// Colour components as two upper-case hexadecimal digits each.
std::string hex_color(const RgbColor& color) {
  std::string out = "#";
  for (const double c : {color.r, color.g, color.b}) {
    // Rounds to the nearest step: 0.5 * 255 = 127.5 becomes 128 and is written as 80.
    const double scaled = std::clamp(std::round(clamp01(c) * 255), 0.0, 255.0);
    base::append_hex_byte(out, static_cast<std::uint8_t>(scaled), base::HexCase::Upper);
  }
  return out;
}

}  // namespace

cos::CosArray make_real_array(std::span<const double> numbers) {
  cos::CosArray array;
  array.reserve(numbers.size());
  for (const double x : numbers) array.emplace_back(x);
  return array;
}

cos::CosDictionary new_annotation_entries(std::string_view subtype, const std::array<double, 4>& rect,
                                          cos::ObjectId page, std::string_view contents, std::string_view author,
                                          const CommentContext& context) {
  cos::CosDictionary dict;
  dict.set("Type", detail::name("Annot"));
  dict.set("Subtype", detail::name(subtype));
  dict.set("Rect", number_array(rect));
  // /Contents is written even when empty, whereas an empty author or unique name leaves its key
  // out.
  dict.set("Contents", detail::text_string(contents));
  if (!author.empty()) dict.set("T", detail::text_string(author));
  if (context.date) {
    // Creation and modification share one date, as the annotation is new. Without a date neither
    // key is written.
    dict.set("M", detail::byte_string(*context.date));
    dict.set("CreationDate", detail::byte_string(*context.date));
  }
  if (!context.unique_name.empty()) dict.set("NM", detail::text_string(context.unique_name));
  dict.set("P", cos::CosObject(page));
  dict.set("F", cos::CosObject(4));
  return dict;
}

cos::CosObject color_array(const RgbColor& color) {
  // Components outside 0 to 1 are pulled to the nearest limit, so the array always holds valid
  // colour values.
  const std::array<double, 3> components{clamp01(color.r), clamp01(color.g), clamp01(color.b)};
  return number_array(components);
}

cos::CosObject number_array(std::span<const double> numbers) {
  return cos::CosObject(make_real_array(numbers));
}

// The order matters: draw_line puts the first name on the first point of the line and the second
// on the last.
cos::CosObject line_ending_array(LineEnding start, LineEnding end) {
  return cos::CosObject(cos::CosArray{detail::name(line_ending_name(start)), detail::name(line_ending_name(end))});
}

void set_border_style(double width, cos::CosDictionary& entries) {
  cos::CosDictionary style;
  // The comparison turns negative and NaN widths into 0. The entry is written even then, and any
  // earlier /BS is replaced as a whole.
  style.set("W", cos::CosObject(width > 0 ? width : 0.0));
  style.set("S", detail::name("S"));
  entries.set("BS", cos::CosObject(std::move(style)));
}

std::string_view stamp_name(std::size_t index) noexcept {
  // An index past the end gives the first name, "Approved", instead of failing.
  return index < kStampNames.size() ? kStampNames[index] : kStampNames[0];
}

// The incoming box is the starting value, so calls can be chained over several point lists. An
// empty list returns it unchanged.
std::optional<Box> points_bounds(std::span<const Point> points, std::optional<Box> box) {
  for (const Point& p : points) grow(box, p);
  return box;
}

// Control points are included as if they lay on the curve. The result always encloses the curve
// but can be larger: from (0,0) by way of (0,10) and (10,10) to (10,0) the box is 10 high, though
// the curve reaches only 7.5.
std::optional<Box> curve_bounds(std::optional<Point> start, std::span<const CurveSegment> segments,
                                std::optional<Point> end, std::optional<Box> box) {
  if (start) grow(box, *start);
  for (const auto& s : segments) {
    grow(box, s.c1);
    grow(box, s.c2);
    grow(box, s.end);
  }
  if (end) grow(box, *end);
  return box;
}

std::string alphanumeric_only(std::string_view text) {
  std::string out;
  // The ranges are plain ASCII and do not depend on the locale, so every byte of an accented
  // letter in UTF-8 is dropped.
  for (const char c : text)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  return out;
}

std::expected<void, AnnotError> link_popup(cos::CosDocument& doc, std::uint32_t parent, std::uint32_t popup) {
  // Works on a copy that set_object stores at the end, so the error return leaves the document as
  // it was. Both numbers are taken to have generation 0.
  cos::CosObject copy = *doc.get_object(parent);
  cos::CosDictionary* dict = detail::dictionary_of(copy);
  if (dict == nullptr) return std::unexpected(AnnotError::not_dictionary({parent, 0}));
  dict->set("Popup", cos::CosObject(cos::ObjectId{popup, 0}));
  detail::set_object(doc, {parent, 0}, std::move(copy));
  return {};
}

// Trailing carriage returns are removed because set_rich_text splits at line feeds only, which
// leaves one behind on each line of text with Windows line ends.
std::string rich_text_paragraph(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string escaped;
  for (const char c : line) {
    // Each input character is looked at once, so the ampersands of inserted entities are not
    // escaped again: a<b becomes a&lt;b.
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return "<p dir=\"ltr\">" + escaped + "</p>";
}

// Call this after /Contents, /Q and the default appearance have been set. Later changes to them
// are not carried over into /RC and /DS.
void set_rich_text(cos::CosDictionary& entries) {
  std::string text;
  if (const cos::CosObject* contents = entries.get("Contents"); contents != nullptr && contents->as_string() != nullptr)
    text = cos::decode_text_string(*contents->as_string());
  const DefaultAppearance da = parse_default_appearance(entries);
  const std::string color = hex_color(da.color);
  std::string_view align = "left";
  if (const cos::CosObject* q = entries.get("Q")) {
    // A /Q that is not an integer matches neither value, so the text stays left-aligned.
    const auto value = q->integer_value();
    if (value == 1) align = "center";
    if (value == 2) align = "right";
  }
  const std::string size = format_number(da.font_size);
  std::string paragraphs;
  std::size_t start = 0;
  // Empty lines are kept as empty paragraphs: "a", a blank line and "b" give three. Empty contents
  // still give one paragraph, so the body is never without one.
  while (true) {
    const std::size_t end = text.find('\n', start);
    paragraphs +=
        rich_text_paragraph(std::string_view(text).substr(start, end == std::string::npos ? text.npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Size, alignment and colour go into this style and into the /DS string below from the same
  // variables, which keeps the two descriptions in agreement.
  const std::string style = "font-size:" + size + "pt;text-align:" + std::string(align) + ";color:" + color +
                            ";font-weight:normal;font-style:normal;font-family:Helvetica;font-stretch:normal";
  const std::string rc =
      "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
      "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:spec=\"2.0.2\" style=\"" +
      style + "\">" + paragraphs + "</body>";
  const std::string ds = "font: Helvetica " + size + "pt; text-align:" + std::string(align) + "; color:" + color;
  entries.set("DS", detail::text_string(ds));
  entries.set("RC", detail::text_string(rc));
}

std::vector<double> flatten_points(std::span<const Point> points) {
  std::vector<double> out;
  out.reserve(points.size() * 2);
  for (const Point& p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

// The quads are joined into one flat list of eight numbers each, the layout that read_quads
// expects of /QuadPoints.
std::vector<double> flatten_quads(std::span<const Quad> quads) {
  std::vector<double> out;
  out.reserve(quads.size() * 8);
  for (const Quad& q : quads) out.insert(out.end(), q.begin(), q.end());
  return out;
}

// Empty strokes are dropped, so positions in the result may not match those in the input. A stroke
// of one point is kept, and draw_ink shows it as a dot.
std::vector<cos::CosObject> ink_stroke_arrays(std::span<const Stroke> strokes) {
  std::vector<cos::CosObject> out;
  for (const Stroke& stroke : strokes)
    if (!stroke.empty()) out.push_back(number_array(flatten_points(stroke)));
  return out;
}

std::vector<cos::CosObject> outline_path_arrays(std::span<const Stroke> paths) {
  std::vector<cos::CosObject> out;
  // Paths with fewer than three points enclose no area. The limit agrees with outline_stamp, which
  // closes a contour from six numbers on.
  for (const Stroke& path : paths)
    if (path.size() >= 3) out.push_back(number_array(flatten_points(path)));
  return out;
}

// The numbers of an array, references followed once for the array and for each item; other
// items are skipped.
std::vector<double> read_number_list(const cos::CosDocument& doc, const cos::CosObject* value) {
  // A null value, or one that does not resolve to an array, gives an empty list, so callers cannot
  // tell these cases from an empty array.
  std::vector<double> numbers;
  if (value == nullptr) return numbers;
  const cos::ObjectRef array = doc.resolve(*value);
  const cos::CosArray* items = array->as_array();
  if (items == nullptr) return numbers;
  for (const cos::CosObject& item : *items) {
    const cos::ObjectRef resolved = doc.resolve(item);
    if (const auto number = resolved->as_number()) numbers.push_back(*number);
  }
  return numbers;
}

// Gives exactly one stroke for each item, even if it has no points, so that indices still match
// the list passed in. A number left without a partner at the end is dropped.
std::vector<Stroke> read_ink_point_lists(const cos::CosDocument& doc, std::span<const cos::CosObject> items) {
  std::vector<Stroke> strokes;
  strokes.reserve(items.size());
  for (const auto& item : items) {
    const std::vector<double> values = read_number_list(doc, &item);
    Stroke stroke;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) stroke.push_back({values[i], values[i + 1]});
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

}  // namespace quirelet::annot
