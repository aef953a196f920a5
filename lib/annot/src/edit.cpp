/*
 * Locks and moves page annotations addressed by page index and position in the page's list. An
 * edit first turns that address into an object id through locate_comment, then changes a copy of
 * the dictionary and stores the copy back under the same id, so an error met while preparing the
 * copy leaves the stored dictionary as it was. locate_comment can itself write to the document,
 * because an annotation held inline in the list has no id until it becomes an object of its own.
 * Storing does not look at the lock bit, so an edit that must respect it has to call
 * check_unlocked first.
 */
#include "quirelet/annot/edit.hpp"

#include <cmath>
#include <limits>

#include "object_store.hpp"
#include "quirelet/annot/page_annots.hpp"

namespace quirelet::annot {
namespace {

constexpr std::int64_t kLockedFlag = 128;

}  // namespace

namespace detail {

// Accepts flags stored as an integer or as a real; any other type counts as no flags. A real is
// cut toward zero, so 132.9 gives 132.
std::int64_t flags_value(const cos::CosObject& value) noexcept {
  if (const std::int64_t* integer = value.as_integer()) return *integer;
  if (const double* real = value.as_real()) {
    // NaN compares false with both limits below and would reach the cast, so it is caught first.
    if (std::isnan(*real)) return 0;
    const double truncated = std::trunc(*real);
    // Casting a double outside the int64 range is undefined behaviour, so both ends saturate. The
    // limit is 2 to the power 63, one more than the largest int64, which is why equality is
    // already too large.
    if (truncated >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (truncated <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(truncated);
  }
  return 0;
}

}  // namespace detail

namespace {

bool valid_offset(double d) {
  return detail::valid_coordinate(d);
}

}  // namespace

namespace detail {

std::expected<void, AnnotError> check_unlocked(const cos::CosDocument& doc, cos::ObjectId comment) {
  if ((comment_flags(doc, comment) & kLockedFlag) != 0)
    return std::unexpected(AnnotError::message("the comment is locked"));
  return {};
}

std::expected<cos::CosObject, AnnotError> copy_dictionary_object(const cos::CosDocument& doc, cos::ObjectId id) {
  cos::CosObject copy = *doc.get_object(id.number);
  if (copy.dictionary_of() == nullptr) return std::unexpected(AnnotError::not_dictionary(id));
  return copy;
}

}  // namespace detail

// Gives the page id and object id behind an address. A reference is returned as found, without any
// write; an inline dictionary is first stored as a new object and the page's list rewritten to
// point at it, which is why the document is not const. A null or other non-dictionary entry counts
// as no comment.
std::expected<LocatedComment, AnnotError> locate_comment(cos::CosDocument& doc, std::size_t page, std::size_t comment) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return std::unexpected(pages.error());
  if (page >= pages->size()) return std::unexpected(AnnotError::page_missing(page));
  const cos::ObjectId page_id = (*pages)[page];
  auto annots = read_page_annots(doc, page_id);
  if (comment >= annots.size()) return std::unexpected(AnnotError::no_such_comment(page, comment));
  cos::CosObject& item = annots[comment];
  if (const cos::ObjectId* ref = item.as_reference()) {
    if (doc.get_object(ref->number)->dictionary_of() == nullptr)
      return std::unexpected(AnnotError::no_such_comment(page, comment));
    return LocatedComment{page_id, *ref};
  }
  if (item.as_dictionary() != nullptr) {
    // item refers into annots: the dictionary is moved out and its slot then overwritten with the
    // new reference, so the comment keeps its position and its neighbours are untouched.
    const std::uint32_t number = detail::add_object(doc, std::move(item));
    item = cos::CosObject(cos::ObjectId{number, 0});
    if (auto written = write_page_annots(doc, page_id, std::move(annots)); !written)
      return std::unexpected(written.error());
    return LocatedComment{page_id, {number, 0}};
  }
  return std::unexpected(AnnotError::no_such_comment(page, comment));
}

// A missing F entry, or an object that is not a dictionary, reads as 0, meaning no flag is set. F
// is resolved first because it may be an indirect reference.
std::int64_t comment_flags(const cos::CosDocument& doc, cos::ObjectId comment) {
  const cos::ObjectRef object = doc.get_object(comment.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return 0;
  const cos::CosObject* flags = dict->get("F");
  if (flags == nullptr) return 0;
  return detail::flags_value(*doc.resolve(*flags));
}

// Without a date in the context an existing M entry stays as it is.
void set_modified_date(cos::CosDictionary& dict, const CommentContext& context) {
  if (context.date) dict.set("M", detail::byte_string(*context.date));
}

// Does not call check_unlocked, since a locked comment could then never be unlocked.
std::expected<void, AnnotError> set_comment_locked(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                   bool locked) {
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  // Clearing the bit first lets one path serve both directions and keeps the other flags: 132
  // unlocked becomes 4, and 4 locked becomes 132.
  std::int64_t flags = comment_flags(doc, located->comment) & ~kLockedFlag;
  if (locked) flags |= kLockedFlag;
  auto copy = detail::copy_dictionary_object(doc, located->comment);
  if (!copy) return std::unexpected(copy.error());
  detail::dictionary_of(*copy)->set("F", cos::CosObject(flags));
  detail::set_object(doc, located->comment, std::move(*copy));
  return {};
}

// Shifts x values (even indexes) by dx and y values (odd indexes) by dy: [10 20 110 70] moved by 5
// and -3 becomes [15 17 115 67]. With all false only the first four elements move. Elements that
// are not numbers stay but still count for the x/y alternation. Empty result means the value was
// no array, and callers then leave the entry alone.
std::optional<cos::CosObject> translate_number_array(const cos::CosObject& value, double dx, double dy, bool all) {
  const cos::CosArray* array = value.as_array();
  if (array == nullptr) return std::nullopt;
  cos::CosArray out = *array;
  for (std::size_t i = 0; i < out.size() && (all || i < 4); ++i)
    if (const auto number = out[i].as_number()) out[i] = cos::CosObject(*number + (i % 2 == 0 ? dx : dy));
  return cos::CosObject(std::move(out));
}

std::expected<void, AnnotError> move_popup(cos::CosDocument& doc, cos::ObjectId popup, double dx, double dy) {
  auto copy = detail::copy_dictionary_object(doc, popup);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary* dict = detail::dictionary_of(*copy);
  if (const cos::CosObject* rect = dict->get("Rect"))
    if (auto moved = translate_number_array(*rect, dx, dy, false)) dict->set("Rect", std::move(*moved));
  detail::set_object(doc, popup, std::move(*copy));
  return {};
}

std::expected<void, AnnotError> move_comment(cos::CosDocument& doc, std::size_t page, std::size_t comment, double dx,
                                             double dy, const CommentContext& context) {
  // Checked before locate_comment, which may write, so a bad offset leaves the document untouched.
  if (!valid_offset(dx) || !valid_offset(dy)) return std::unexpected(AnnotError::message("invalid offset"));
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  if (auto unlocked = detail::check_unlocked(doc, located->comment); !unlocked)
    return std::unexpected(unlocked.error());
  std::optional<cos::ObjectId> popup;
  if (const cos::CosDictionary* dict = doc.get_object(located->comment.number)->dictionary_of())
    popup = dict->get_reference("Popup");
  auto copy = detail::copy_dictionary_object(doc, located->comment);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary* dict = detail::dictionary_of(*copy);
  // The flag beside each key is passed on as all: Rect and L hold exactly one pair of points,
  // while the others hold a varying number of coordinates.
  static constexpr std::array<std::pair<std::string_view, bool>, 5> kKeys{
      {{"Rect", false}, {"QuadPoints", true}, {"L", false}, {"CL", true}, {"Vertices", true}}};
  for (const auto& [key, all] : kKeys)
    if (const cos::CosObject* value = dict->get(key))
      if (auto moved = translate_number_array(*value, dx, dy, all)) dict->set(std::string(key), std::move(*moved));
  // InkList is an array of arrays, one per stroke, so the flat translation is applied to each
  // stroke. An element that is not an array is copied over unchanged to keep the stroke order.
  if (const cos::CosObject* ink = dict->get("InkList"); ink != nullptr && ink->as_array() != nullptr) {
    cos::CosArray strokes;
    for (const auto& stroke : *ink->as_array()) {
      auto moved = translate_number_array(stroke, dx, dy, true);
      strokes.push_back(moved ? std::move(*moved) : stroke);
    }
    dict->set("InkList", cos::CosObject(std::move(strokes)));
  }
  set_modified_date(*dict, context);
  detail::set_object(doc, located->comment, std::move(*copy));
  // The popup is a separate object with its own Rect, so it is moved by the same offset after the
  // comment is stored. A popup reference that does not lead to a dictionary is ignored and the
  // move still succeeds.
  if (popup && doc.get_object(popup->number)->dictionary_of() != nullptr) return move_popup(doc, *popup, dx, dy);
  return {};
}

}  // namespace quirelet::annot
