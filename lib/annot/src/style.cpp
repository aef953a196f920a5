/*
 * Changes the look and text of existing annotations and reads the style entries those changes
 * depend on. The two comment setters follow one path: locate the annotation, refuse a locked one,
 * check the arguments, edit a copy of its dictionary, stamp the modified date and store the copy
 * under the same id. The appearance is regenerated only after that store, because the regenerator
 * is handed just the document and the id. Stamp orientation takes another route and rewrites only
 * the matrix of the appearance stream already there. The readers work on a bare dictionary, with
 * no document to follow references.
 */
#include "quirelet/annot/style.hpp"

#include <algorithm>
#include <cmath>

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/edit.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/annot/values.hpp"

namespace quirelet::annot {
namespace {

// NaN needs its own case: std::clamp compares with <, which is false for NaN, so NaN would come
// back unchanged and end up as text in /DA.
double clamp01(double x) {
  return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
}

// The font size is read before /DA is overwritten, since the new string replaces the old one
// whole. Pure red on 12 point text gives "1 0 0 rg /Helv 12 Tf"; the font name is /Helv whatever
// the old string used.
void restyle_free_text_color(cos::CosDictionary& dict, const RgbColor& color) {
  const double size = parse_default_appearance(dict).font_size;
  std::string da;
  for (const double c : {clamp01(color.r), clamp01(color.g), clamp01(color.b)}) {
    append_number(da, c);
    da += ' ';
  }
  da += "rg /Helv ";
  append_number(da, size);
  da += " Tf";
  dict.set("DA", detail::text_string(da));
  set_rich_text(dict);
}

// Grows /Rect of a line or polyline so its endings fit.
void make_room_for_endings(cos::CosDictionary& dict) {
  const auto subtype = dict.get_name("Subtype");
  if (subtype != std::optional<std::string_view>("Line") && subtype != std::optional<std::string_view>("PolyLine"))
    return;
  // With no ending to draw the rectangle is left alone, so switching endings back to None does not
  // shrink a /Rect that grew earlier.
  const auto endings = read_line_endings(dict);
  if (!endings || std::all_of(endings->begin(), endings->end(), [](LineEnding e) { return e == LineEnding::None; }))
    return;
  const auto points = read_point_list(dict, *subtype == "Line" ? "L" : "Vertices");
  if (!points) return;
  const auto box = grow_points_bounds(std::nullopt, *points);
  if (!box) return;
  const double w = comment_border_width(dict);
  // The margin scales with the border width. For width 1 it is 3 + 6 + 0.5 + 1 = 10.5, so a line
  // from (100, 100) to (200, 100) with /Rect [99 99 201 101] grows to [89.5 89.5 210.5 110.5].
  const double m = 3 * w + 6 + w / 2 + 1;
  const cos::CosObject* rect = dict.get("Rect");
  if (rect == nullptr || rect->as_array() == nullptr) return;
  std::vector<double> numbers;
  for (const auto& item : *rect->as_array())
    if (const auto v = item.as_number()) numbers.push_back(*v);
  if (numbers.size() < 4) return;
  // The min and max let each side move outwards only; a /Rect that already has room keeps its
  // numbers and is not written again.
  const std::array<double, 4> grown{std::min(numbers[0], box->x0 - m), std::min(numbers[1], box->y0 - m),
                                    std::max(numbers[2], box->x1 + m), std::max(numbers[3], box->y1 + m)};
  if (!std::equal(grown.begin(), grown.end(), numbers.begin())) dict.set("Rect", number_array(grown));
}

}  // namespace

// All or nothing: one item that is not a name, or is not a known ending, rejects the list. The
// check also makes the dereference of from_name valid. An empty input gives an empty list, not
// nullopt.
std::optional<std::vector<LineEnding>> line_endings_from_names(std::span<const cos::CosObject> items) {
  std::vector<LineEnding> endings;
  for (const auto& item : items) {
    const auto name = item.name();
    if (!name || !is_known_line_ending(*name)) return std::nullopt;
    endings.push_back(*LineEnding::from_name(*name));
  }
  return endings;
}

// The length of the result tells the shapes apart: one ending for a free text with a callout line,
// two for a Line or PolyLine. nullopt means that the annotation takes no endings or that its /LE
// is malformed.
std::optional<std::vector<LineEnding>> read_line_endings(const cos::CosDictionary& dict) {
  const auto subtype = dict.get_name("Subtype");
  if (!subtype) return std::nullopt;
  if (*subtype == "FreeText" && dict.contains("CL")) {
    const auto name = dict.get_name("LE").value_or("None");
    const auto ending = LineEnding::from_name(name);
    if (!ending) return std::nullopt;
    return std::vector<LineEnding>{*ending};
  }
  if (*subtype == "Line" || *subtype == "PolyLine") {
    const cos::CosObject* le = dict.get("LE");
    // A missing /LE is a valid state meaning plain ends, so it is reported as two None values and
    // not as nullopt.
    if (le == nullptr) return std::vector<LineEnding>{LineEnding::None, LineEnding::None};
    if (le->as_array() == nullptr || le->as_array()->size() != 2) return std::nullopt;
    return line_endings_from_names(*le->as_array());
  }
  return std::nullopt;
}

// Items that are not numbers are dropped before the count is checked, then the rest are paired as
// x, y. At least two points are required: [10 20 30 40] gives (10, 20) and (30, 40), while three
// or five numbers give nullopt.
std::optional<std::vector<Point>> read_point_list(const cos::CosDictionary& dict, std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr || value->as_array() == nullptr) return std::nullopt;
  std::vector<double> numbers;
  for (const auto& item : *value->as_array())
    if (const auto v = item.as_number()) numbers.push_back(*v);
  if (numbers.size() < 4 || numbers.size() % 2 != 0) return std::nullopt;
  std::vector<Point> points;
  for (std::size_t i = 0; i < numbers.size(); i += 2) {
    if (!std::isfinite(numbers[i]) || !std::isfinite(numbers[i + 1])) return std::nullopt;
    points.push_back({numbers[i], numbers[i + 1]});
  }
  return points;
}

// A width is returned in every case: 1 when /BS or a numeric /W is missing, and 0 when /W is zero,
// negative or NaN, since NaN fails the > 0 test too.
double comment_border_width(const cos::CosDictionary& dict) {
  if (const cos::CosObject* bs = dict.get("BS"))
    if (const cos::CosDictionary* style = bs->dictionary_of())
      if (const cos::CosObject* w = style->get("W"))
        if (const auto width = w->as_number()) return *width > 0 ? *width : 0.0;
  return 1;
}

std::optional<Box> grow_points_bounds(std::optional<Box> box, std::span<const Point> points) {
  return points_bounds(points, box);
}

// Yields the id and not the stream, because orient_image_stamp must store its edited stream under
// that same id. An /N that is not a reference gives nullopt.
std::optional<cos::ObjectId> normal_appearance_ref(const cos::CosDictionary& appearance) {
  return appearance.get_reference("N");
}

// An unset argument leaves that property as it is. The arguments are checked before the copy is
// made, so a refused value cannot leave half of a restyle behind.
std::expected<void, AnnotError> set_comment_properties(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                       std::optional<RgbColor> color, std::optional<double> opacity,
                                                       std::optional<double> border_width,
                                                       std::optional<std::vector<LineEnding>> endings,
                                                       const CommentContext& context) {
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  if (auto unlocked = detail::check_unlocked(doc, located->comment); !unlocked)
    return std::unexpected(unlocked.error());
  const cos::ObjectRef object = doc.get_object(located->comment.number);
  // An object that is not a dictionary is treated as an empty one, so the checks below need no
  // null test.
  const cos::CosDictionary current =
      object->dictionary_of() != nullptr ? *object->dictionary_of() : cos::CosDictionary{};
  const std::string subtype = detail::subtype_text(current);
  // Used as a probe: the generated appearance is thrown away and only success counts. The last
  // step has to draw this annotation again, so a kind that cannot be drawn is turned down here.
  if (!generate_appearance(current)) return std::unexpected(AnnotError::cannot_restyle(subtype));
  const bool color_ok = !color || (detail::valid_coordinate(color->r) && detail::valid_coordinate(color->g) &&
                                   detail::valid_coordinate(color->b));
  // Only non-finite numbers are errors. Finite ones out of range pass and are clamped below:
  // opacity 1.5 becomes 1 and border width -2 becomes 0.
  if (!color_ok || (opacity && !std::isfinite(*opacity)) || (border_width && !std::isfinite(*border_width)))
    return std::unexpected(AnnotError::message("invalid style"));
  if (endings) {
    // The number of endings must fit the shape. This is also what makes the [0] and [1] accesses
    // further down valid, as an empty list fails both tests.
    const bool callout = subtype == "FreeText" && current.contains("CL") && endings->size() == 1;
    const bool line = (subtype == "Line" || subtype == "PolyLine") && endings->size() == 2;
    if (!callout && !line) return std::unexpected(AnnotError::message("this comment has no line endings to change"));
  }
  auto copy = detail::copy_dictionary_object(doc, located->comment);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary& dict = *detail::dictionary_of(*copy);
  if (color) {
    if (subtype == "FreeText")
      restyle_free_text_color(dict, *color);
    else
      dict.set("C", color_array(*color));
  }
  if (opacity) {
    const double value = std::clamp(*opacity, 0.0, 1.0);
    // Full opacity is the PDF default for /CA, so the entry is removed instead of being written as
    // 1.
    if (value == 1)
      dict.remove("CA");
    else
      dict.set("CA", cos::CosObject(value));
  }
  if (border_width) {
    // Starts from the existing /BS so that its other entries, such as a dash pattern, survive;
    // only /W is replaced. /Border goes because it is the older way to state the same width, and
    // /BS takes precedence over it.
    cos::CosDictionary style;
    if (const cos::CosObject* bs = dict.get("BS"))
      if (const cos::CosDictionary* existing = bs->dictionary_of()) style = *existing;
    style.set("W", cos::CosObject(*border_width > 0 ? *border_width : 0.0));
    dict.set("BS", cos::CosObject(std::move(style)));
    dict.remove("Border");
  }
  if (endings) {
    if (endings->size() == 1)
      dict.set("LE", detail::name(line_ending_name((*endings)[0])));
    else
      dict.set("LE", line_ending_array((*endings)[0], (*endings)[1]));
  }
  // Has to follow the width and endings edits, since it reads both back from the dictionary to
  // work out the margin.
  make_room_for_endings(dict);
  set_modified_date(dict, context);
  detail::set_object(doc, located->comment, std::move(*copy));
  return regenerate_annotation_appearance(doc, located->comment);
}

// Author and subject are not redrawn; only a new icon leads to a regenerated appearance. An
// argument holding an empty string still counts as set and writes an empty entry.
std::expected<void, AnnotError> set_comment_info(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                 std::optional<std::string> author, std::optional<std::string> subject,
                                                 std::optional<NoteIcon> icon, const CommentContext& context) {
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  if (auto unlocked = detail::check_unlocked(doc, located->comment); !unlocked)
    return std::unexpected(unlocked.error());
  if (icon) {
    const cos::CosDictionary* dict = doc.get_object(located->comment.number)->dictionary_of();
    if (dict == nullptr || dict->get_name("Subtype") != std::optional<std::string_view>("Text"))
      return std::unexpected(AnnotError::message("only sticky notes have an icon"));
  }
  auto copy = detail::copy_dictionary_object(doc, located->comment);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary& dict = *detail::dictionary_of(*copy);
  if (author) dict.set("T", detail::text_string(*author));
  if (subject) dict.set("Subj", detail::text_string(*subject));
  if (icon) dict.set("Name", detail::name(note_icon_name(*icon)));
  set_modified_date(dict, context);
  detail::set_object(doc, located->comment, std::move(*copy));
  if (icon) return regenerate_annotation_appearance(doc, located->comment);
  return {};
}

std::expected<void, AnnotError> orient_image_stamp(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                   int rotation) {
  // Each matrix is a counterclockwise turn about the origin: for 90, the point (10, 0) maps to (0,
  // 10). No offset is needed, because a PDF viewer fits the transformed bounding box into /Rect.
  // Other rotations, 0 included, return success before the annotation is even looked up.
  std::array<double, 6> matrix{};
  if (rotation == 90)
    matrix = {0, 1, -1, 0, 0, 0};
  else if (rotation == 180)
    matrix = {-1, 0, 0, -1, 0, 0};
  else if (rotation == 270)
    matrix = {0, -1, 1, 0, 0, 0};
  else
    return {};
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  const cos::ObjectRef object = doc.get_object(located->comment.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  // Only a stamp whose QZPictureImage entry is the boolean true qualifies; a missing entry,
  // another type or false is refused.
  const cos::CosObject* image = dict != nullptr ? dict->get("QZPictureImage") : nullptr;
  if (dict == nullptr || dict->get_name("Subtype") != std::optional<std::string_view>("Stamp") || image == nullptr ||
      image->as_bool() == nullptr || !*image->as_bool())
    return std::unexpected(AnnotError::message("only an image stamp can be oriented"));
  // Keep this handle alive while ap_dict is in use, since ap_dict points into the object it holds.
  const auto ap = detail::resolve_entry(doc, *dict, "AP");
  const cos::CosDictionary* ap_dict = ap->dictionary_of();
  const auto normal = ap_dict != nullptr ? normal_appearance_ref(*ap_dict) : std::nullopt;
  if (!normal) return std::unexpected(AnnotError::message("the stamp has no normal appearance"));
  cos::CosObject stream = *doc.get_object(normal->number);
  if (stream.as_stream() == nullptr)
    return std::unexpected(AnnotError::message("the stamp's normal appearance is not a stream"));
  // The matrix is replaced, not multiplied with an earlier one, so orienting by 90 twice still
  // gives 90.
  stream.as_stream()->dict.set("Matrix", number_array(matrix));
  detail::set_object(doc, *normal, std::move(stream));
  return {};
}

}  // namespace quirelet::annot
