/*
 * Removes comments from a page and rubs out parts of ink drawings. delete_comment takes out the
 * chosen entry with its replies and pop-ups, which deletion_set collects, and writes the shortened
 * annotation list back. erase_ink resamples the strokes, drops the points under the eraser path
 * and stores the remaining runs as new strokes; when nothing remains it hands over to
 * delete_comment. Both refuse a locked comment before they change anything.
 */
#include "quirelet/annot/delete.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "object_store.hpp"
#include "quirelet/annot/edit.hpp"
#include "quirelet/annot/page_annots.hpp"

namespace quirelet::annot {
namespace {

// One bit of the annotation's /F value, so it is tested with a mask and other flags don't matter.
constexpr std::int64_t kLockedFlag = 128;
// A segment is resampled into at most this many points however small the eraser.
constexpr double kMaxSamplesPerSegment = 2000;

bool refers_to_member(const cos::CosDictionary& dict, std::string_view key, const std::set<cos::ObjectId>& members) {
  const auto ref = dict.get_reference(key);
  return ref && members.contains(*ref);
}

// The deletion set closed under replies, pop-ups naming a member as parent and members' own
// pop-ups.
std::set<cos::ObjectId> deletion_set(const cos::CosDocument& doc, const std::vector<cos::CosObject>& annots,
                                     std::optional<cos::ObjectId> start) {
  // Repeats until a pass adds nothing, because list order is arbitrary: if a reply to a reply is
  // listed before its parent, the first pass misses it and the second finds it. Without a start
  // the set stays empty. The set just grows, which ends the loop.
  std::set<cos::ObjectId> members;
  if (start) members.insert(*start);
  bool grew = true;
  while (grew) {
    grew = false;
    for (const auto& item : annots) {
      const cos::ObjectId* ref = item.as_reference();
      if (ref == nullptr || members.contains(*ref)) continue;
      const cos::ObjectRef object = doc.get_object(ref->number);
      const cos::CosDictionary* dict = object->dictionary_of();
      if (dict == nullptr) continue;
      if (refers_to_member(*dict, "IRT", members) || refers_to_member(*dict, "Parent", members)) {
        members.insert(*ref);
        grew = true;
      }
    }
    // Loops over a copy because the set is extended inside. A pop-up added here is examined in the
    // next round, which grew guarantees.
    const std::vector<cos::ObjectId> snapshot(members.begin(), members.end());
    for (const cos::ObjectId id : snapshot) {
      const auto loaded = doc.load_object(id.number);
      if (!loaded) continue;
      const cos::CosDictionary* dict = (*loaded)->dictionary_of();
      if (dict == nullptr) continue;
      if (const auto popup = dict->get_reference("Popup"); popup && !members.contains(*popup)) {
        members.insert(*popup);
        grew = true;
      }
    }
  }
  return members;
}

double distance_to_segment(const Point& p, const Point& a, const Point& b) {
  const double bx = b.x - a.x, by = b.y - a.y;
  const double length2 = bx * bx + by * by;
  double t = 0;
  // t is the nearest position along the segment, held to its ends. For the segment 0,0 to 10,0 and
  // the point 13,4, t is 1 and the distance 5. When both ends coincide t stays 0, which avoids a
  // division by zero.
  if (length2 > 0) t = std::clamp(((p.x - a.x) * bx + (p.y - a.y) * by) / length2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * bx), p.y - (a.y + t * by));
}

bool under_eraser(const Point& p, const std::vector<Point>& path, double radius) {
  // A single point has no segments to loop over, so a tap of the eraser is tested as a disc.
  // Points exactly at the radius count as touched.
  if (path.size() == 1) return std::hypot(p.x - path[0].x, p.y - path[0].y) <= radius;
  for (std::size_t i = 0; i + 1 < path.size(); ++i)
    if (distance_to_segment(p, path[i], path[i + 1]) <= radius) return true;
  return false;
}

// Adds points along a stroke so that an eraser crossing the middle of a long segment has something
// to hit. Points are at most half a radius apart unless the cap is reached. The radius must be
// above 0.
std::vector<Point> resample(const Stroke& stroke, double radius) {
  std::vector<Point> points;
  if (stroke.empty()) return points;
  for (std::size_t i = 0; i + 1 < stroke.size(); ++i) {
    const Point& p = stroke[i];
    const Point& q = stroke[i + 1];
    const double dx = q.x - p.x, dy = q.y - p.y;
    double n = std::ceil(std::hypot(dx, dy) / (radius / 2));
    // A length of 10 with radius 4 gives 5 steps, at 0, 2, 4, 6 and 8. Repeated points have length
    // 0 and still give one step; NaN is caught first because clamp would let it through to the
    // integer cast.
    n = std::isnan(n) ? 1 : std::clamp(n, 1.0, kMaxSamplesPerSegment);
    const auto steps = static_cast<int>(n);
    for (int k = 0; k < steps; ++k) points.push_back({p.x + (k / n) * dx, p.y + (k / n) * dy});
  }
  // Each segment leaves out its end, which the next one adds as its start, so the last point is
  // added here. It is also what a one-point stroke comes down to.
  points.push_back(stroke.back());
  return points;
}

}  // namespace

std::expected<void, AnnotError> delete_comment(cos::CosDocument& doc, std::size_t page, std::size_t comment) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return std::unexpected(pages.error());
  if (page >= pages->size()) return std::unexpected(AnnotError::page_missing(page));
  const cos::ObjectId page_id = (*pages)[page];
  const auto annots = read_page_annots(doc, page_id);
  if (comment >= annots.size()) return std::unexpected(AnnotError::no_such_comment(page, comment));
  const cos::CosObject& item = annots[comment];
  std::optional<cos::ObjectId> start;
  // An entry may be a reference or a dictionary written directly in the list. The direct kind has
  // no id for replies to point at, so start stays empty and that entry goes alone.
  if (const cos::ObjectId* ref = item.as_reference()) {
    if ((comment_flags(doc, *ref) & kLockedFlag) != 0)
      return std::unexpected(AnnotError::message("the comment is locked"));
    start = *ref;
  } else if (const cos::CosDictionary* inline_dict = item.dictionary_of()) {
    const cos::CosObject* flags = inline_dict->get("F");
    if (flags != nullptr && (detail::flags_value(*doc.resolve(*flags)) & kLockedFlag) != 0)
      return std::unexpected(AnnotError::message("the comment is locked"));
  }
  const auto members = deletion_set(doc, annots, start);
  std::vector<cos::CosObject> kept;
  for (std::size_t i = 0; i < annots.size(); ++i) {
    // Skipping by index is what removes a direct dictionary, which the member set can't name.
    if (i == comment) continue;
    if (const cos::ObjectId* ref = annots[i].as_reference(); ref != nullptr && members.contains(*ref)) continue;
    kept.push_back(annots[i]);
  }
  return write_page_annots(doc, page_id, std::move(kept));
}

// Grows one box over the strokes in turn, passing the result so far to each call.
std::optional<Box> strokes_bounds(const std::vector<Stroke>& strokes) {
  std::optional<Box> box;
  for (const auto& stroke : strokes) box = points_bounds(stroke, box);
  return box;
}

std::optional<std::vector<cos::CosObject>> resolved_array_items(const cos::CosObject& resolved) {
  if (const cos::CosArray* array = resolved.as_array()) return *array;
  return std::nullopt;
}

std::expected<void, AnnotError> write_ink_strokes(cos::CosDocument& doc, cos::ObjectId comment,
                                                  const std::vector<Stroke>& strokes, const Box& rect,
                                                  const CommentContext& context) {
  // The keys are changed on a copy that replaces the object at the end, so a failed copy leaves
  // the comment as it was.
  auto copy = detail::copy_dictionary_object(doc, comment);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary& dict = *detail::dictionary_of(*copy);
  dict.set("InkList", cos::CosObject(ink_stroke_arrays(strokes)));
  const std::array<double, 4> numbers{rect.x0, rect.y0, rect.x1, rect.y1};
  dict.set("Rect", number_array(numbers));
  set_modified_date(dict, context);
  detail::set_object(doc, comment, std::move(*copy));
  return {};
}

// Returns true when something was erased and false when the eraser met no point, in which case the
// document is untouched. The result may also be that the whole comment is gone.
std::expected<bool, AnnotError> erase_ink(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                          const std::vector<Point>& path, double radius,
                                          const CommentContext& context) {
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  if (auto unlocked = detail::check_unlocked(doc, located->comment); !unlocked)
    return std::unexpected(unlocked.error());
  const cos::ObjectRef object = doc.get_object(located->comment.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr || dict->get_name("Subtype") != std::optional<std::string_view>("Ink"))
    return std::unexpected(AnnotError::message("only drawings can be erased"));
  const bool path_ok = !path.empty() && std::all_of(path.begin(), path.end(), [](const Point& p) {
    return detail::valid_coordinate(p.x) && detail::valid_coordinate(p.y);
  });
  // The negated test refuses NaN as well as 0 and below. resample divides by the radius, so this
  // has to come first.
  if (!path_ok || !std::isfinite(radius) || !(radius > 0))
    return std::unexpected(AnnotError::message("invalid eraser path"));
  std::vector<Stroke> strokes;
  if (const auto items = resolved_array_items(*detail::resolve_entry(doc, *dict, "InkList")))
    strokes = read_ink_point_lists(doc, *items);
  bool changed = false;
  std::vector<Stroke> kept;
  for (const auto& stroke : strokes) {
    Stroke run;
    for (const Point& p : resample(stroke, radius)) {
      // An erased point ends the current run, so one stroke can split into several. Of six points
      // with the third and fourth erased, two runs of two remain. A run of a single point is
      // dropped, as it has no line left to draw.
      if (under_eraser(p, path, radius)) {
        changed = true;
        if (run.size() >= 2) kept.push_back(std::move(run));
        run.clear();
      } else {
        run.push_back(p);
      }
    }
    // Closes the run that reaches the end of the stroke, which no erased point has ended.
    if (run.size() >= 2) kept.push_back(std::move(run));
  }
  // Leaves before the write, so a miss doesn't replace the original points with the resampled
  // ones.
  if (!changed) return false;
  if (kept.empty()) {
    if (auto deleted = delete_comment(doc, page, comment); !deleted) return std::unexpected(deleted.error());
    return true;
  }
  // Half the line width plus 1, the margin strokes_rect gives a new drawing. The default matches a
  // width of 1; a width of 4 gives 3.
  double margin = 1.5;
  if (const cos::CosObject* bs = dict->get("BS"))
    if (const cos::CosDictionary* style = bs->dictionary_of())
      if (const cos::CosObject* w = style->get("W"))
        if (const auto width = w->as_number()) margin = *width / 2 + 1;
  // The box exists because kept is not empty and its strokes have at least two points each.
  const Box box = *strokes_bounds(kept);
  const Box rect{box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
  if (auto written = write_ink_strokes(doc, located->comment, kept, rect, context); !written)
    return std::unexpected(written.error());
  // Comes after the write, since the appearance is redrawn from the stored strokes and rectangle.
  if (auto drawn = regenerate_annotation_appearance(doc, located->comment); !drawn)
    return std::unexpected(drawn.error());
  return true;
}

}  // namespace quirelet::annot
