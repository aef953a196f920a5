/*
 * Changes the rectangle of a comment, or its text and then the rectangle to fit. resize_comment
 * picks the route by subtype: a stamp only gets a new /Rect, while squares, circles and free text
 * go through set_comment_rect, which also redraws them. edit_comment_text stores the new text,
 * works out a fitting box for free text and ends in set_comment_rect too. Each change is made on a
 * copy of the object and stored before a redraw, because the redraw reads the comment from the
 * document.
 */
#include "quirelet/annot/resize.hpp"

#include <algorithm>
#include <cmath>

#include "comment_geometry.hpp"
#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/edit.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::annot {
namespace {

// The box of the corners when all four numbers are valid coordinates.
std::optional<Box> corner_box(const CornerRect& r) {
  if (!std::all_of(r.begin(), r.end(), detail::valid_coordinate)) return std::nullopt;
  // The corners may come in either order: {200, 50, 100, 80} gives the box 100, 50 to 200, 80.
  return Box{std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
}

std::unexpected<AnnotError> too_small() {
  return std::unexpected(AnnotError::message("invalid rectangle (too small)"));
}

// /W of a /BS dictionary or stream, taken as max(W, 0), when it is a number.
std::optional<double> bs_width(const cos::CosDictionary& dict) {
  if (const cos::CosObject* bs = dict.get("BS"))
    if (const cos::CosDictionary* style = bs->dictionary_of())
      if (const cos::CosObject* w = style->get("W"))
        if (const auto width = w->as_number()) return std::max(*width, 0.0);
  return std::nullopt;
}

std::array<double, 4> rect_numbers(const Box& b) {
  return {b.x0, b.y0, b.x1, b.y1};
}

// The widest line of the text, lines split at line feeds (a CR before the LF not measured).
double widest_line(std::string_view text, double size) {
  double widest = 0;
  std::size_t start = 0;
  // Runs at least once, so empty text measures one empty line; "ab\r\nc" measures "ab" and "c".
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == text.npos ? text.npos : end - start);
    if (end != text.npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    widest = std::max(widest, fonts::standard_font_text_width(line, size));
    if (end == text.npos) break;
    start = end + 1;
  }
  return widest;
}

}  // namespace

// Needs a box already ordered and checked, as resize_comment does. There is no redraw: a PDF
// viewer scales the existing appearance to fit /Rect.
std::expected<void, AnnotError> resize_stamp(cos::CosDocument& doc, cos::ObjectId comment, const Box& box,
                                             const CommentContext& context) {
  auto copy = detail::copy_dictionary_object(doc, comment);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary& dict = *detail::dictionary_of(*copy);
  dict.set("Rect", number_array(rect_numbers(box)));
  set_modified_date(dict, context);
  detail::set_object(doc, comment, std::move(*copy));
  return {};
}

std::expected<void, AnnotError> set_comment_rect(cos::CosDocument& doc, cos::ObjectId comment, const CornerRect& rect,
                                                 const CommentContext& context) {
  const auto box = corner_box(rect);
  if (!box || box->x1 - box->x0 < 1 || box->y1 - box->y0 < 1) return too_small();
  auto copy = detail::copy_dictionary_object(doc, comment);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary& dict = *detail::dictionary_of(*copy);
  std::vector<double> callout;
  if (const cos::CosObject* cl = dict.get("CL"); cl != nullptr && cl->as_array() != nullptr)
    for (const auto& item : *cl->as_array())
      if (const auto v = item.as_number()) callout.push_back(*v);
  // Six numbers are a leader with a knee: tip, knee and the point where it meets the box. With
  // another count the comment is treated as a plain box.
  if (callout.size() == 6) {
    const Point tip{callout[0], callout[1]};
    const Point knee{callout[2], callout[3]};
    // Tip and knee stay where they are; only the end at the box is worked out again.
    const Point attach = callout_attachment(*box, knee);
    const auto width = bs_width(dict);
    // The room left around the leader grows with the line width: width 2 gives 1 + 12 + 1 = 14.
    // Without a width the result is 10.5, the same as for width 1.
    const double m = width ? *width / 2 + (3 * *width + 6) + 1 : 0.5 + 9 + 1;
    const Box leader{std::min(tip.x, knee.x) - m, std::min(tip.y, knee.y) - m, std::max(tip.x, knee.x) + m,
                     std::max(tip.y, knee.y) + m};
    // /Rect has to cover the text box and the leader together. For a box 100, 100 to 200, 150 with
    // tip (50, 120), knee (80, 125) and margin 10.5, the leader starts at x 39.5, so /Rect becomes
    // 39.5, 100 to 200, 150.
    const Box outer{std::min(box->x0, leader.x0), std::min(box->y0, leader.y0), std::max(box->x1, leader.x1),
                    std::max(box->y1, leader.y1)};
    dict.set("Rect", number_array(rect_numbers(outer)));
    const std::array<double, 6> line{tip.x, tip.y, knee.x, knee.y, attach.x, attach.y};
    dict.set("CL", number_array(line));
    // /RD holds the distance from /Rect in to the text box on each side, here 60.5, 0, 0, 0.
    // edit_comment_text uses it to get the text box back.
    const std::array<double, 4> insets{box->x0 - outer.x0, box->y0 - outer.y0, outer.x1 - box->x1, outer.y1 - box->y1};
    dict.set("RD", number_array(insets));
  } else {
    dict.set("Rect", number_array(rect_numbers(*box)));
    // /Rect is the box itself now, so old insets would shrink it.
    dict.remove("RD");
  }
  set_modified_date(dict, context);
  detail::set_object(doc, comment, std::move(*copy));
  return regenerate_annotation_appearance(doc, comment);
}

std::expected<void, AnnotError> resize_comment(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                               const CornerRect& rect, const CommentContext& context) {
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  if (auto unlocked = detail::check_unlocked(doc, located->comment); !unlocked)
    return std::unexpected(unlocked.error());
  const cos::ObjectRef object = doc.get_object(located->comment.number);
  const std::string subtype = object->dictionary_of() != nullptr ? detail::subtype_text(*object->dictionary_of()) : "";
  if (subtype == "Stamp") {
    const auto box = corner_box(rect);
    // A stamp may be smaller than the other kinds: 0.5 wide is accepted here, while
    // set_comment_rect asks for at least 1 each way.
    if (!box || !(box->x1 - box->x0 > 0) || !(box->y1 - box->y0 > 0)) return too_small();
    return resize_stamp(doc, located->comment, *box, context);
  }
  if (subtype == "Square" || subtype == "Circle" || subtype == "FreeText")
    return set_comment_rect(doc, located->comment, rect, context);
  return std::unexpected(AnnotError::message(subtype + " comments can't be resized"));
}

std::expected<void, AnnotError> edit_comment_text(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                  std::string_view text, const CommentContext& context) {
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  auto copy = detail::copy_dictionary_object(doc, located->comment);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary& dict = *detail::dictionary_of(*copy);
  const bool free_text = dict.get_name("Subtype") == std::optional<std::string_view>("FreeText");
  dict.set("Contents", detail::text_string(text));
  // /RC is a second, rich copy of the text. It is rebuilt for free text, after /Contents is in
  // place, and removed from other kinds, where it would still hold the old words.
  if (free_text)
    set_rich_text(dict);
  else
    dict.remove("RC");
  set_modified_date(dict, context);
  detail::set_object(doc, located->comment, std::move(*copy));
  if (!free_text) return {};

  const cos::ObjectRef stored = doc.get_object(located->comment.number);
  const cos::CosDictionary& current = *stored->dictionary_of();
  const double size = parse_default_appearance(current).font_size;
  const auto width = bs_width(current);
  // Space taken by border and padding on both sides together: width 2 gives 8, and no width gives
  // 6, as width 1 would.
  const double pad = width ? 2 * (*width + 2) : 6;
  const auto rect = read_number_array(current, "Rect");
  // Without a usable rectangle there is nothing to fit, so the comment is redrawn with the entries
  // it has.
  if (!rect || rect->size() != 4 || !std::all_of(rect->begin(), rect->end(), [](double x) { return std::isfinite(x); }))
    return regenerate_annotation_appearance(doc, located->comment);
  double x0 = (*rect)[0], y0 = (*rect)[1], x1 = (*rect)[2], y1 = (*rect)[3];
  // With a leader, /Rect is larger than the text box, so the insets are taken off first. Fitting
  // /Rect itself would widen the box at each edit.
  if (current.contains("CL")) {
    const auto insets = read_number_array(current, "RD");
    if (!insets || insets->size() != 4 || !std::all_of(insets->begin(), insets->end(), [](double x) { return x >= 0; }))
      return regenerate_annotation_appearance(doc, located->comment);
    x0 += (*insets)[0];
    y0 += (*insets)[1];
    x1 -= (*insets)[2];
    y1 -= (*insets)[3];
  }
  double w = x1 - x0;
  // The negated test also catches NaN. A missing width is chosen from the text: a widest line of
  // 120 with pad 6 gives 130, and one of 10 gives 20, raised to 40.
  if (!(w >= 1) || !std::isfinite(w)) w = std::clamp(widest_line(text, size) + pad + 4, 40.0, 300.0);
  // Empty text still counts as one line, so the box never loses its height.
  const std::size_t lines = std::max<std::size_t>(fonts::wrap_text_lines(text, size, std::max(w - pad, 1.0)).size(), 1);
  const double left = std::min(x0, x1);
  const double top = std::max(y0, y1);
  // The top edge stays and the bottom moves. Three lines at size 12 with pad 6 need 43.2 + 6 + 2 =
  // 51.2, so a top of 700 gives a bottom of 648.8.
  const CornerRect fitted{left, top - 1.2 * size * static_cast<double>(lines) - pad - 2, left + w, top};
  return set_comment_rect(doc, located->comment, fitted, context);
}

}  // namespace quirelet::annot
