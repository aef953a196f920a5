/*
 * Turns the text shown on a page into lines, and lines into paragraphs. read_page_text_content
 * joins and parses the page's content streams, analyze_page_lines merges neighbouring showings
 * through the detail helpers, and group_lines_into_paragraphs compares each line with the one
 * before it. A line points to its operations and its stream by index, and a paragraph points to
 * its lines the same way. These indices therefore hold only for the content and the list they were
 * made from.
 */
#include "quirelet/edit/text_lines.hpp"

#include <algorithm>
#include <cmath>

#include "line_rules.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/pagetree/page_content.hpp"
#include "quirelet/pagetree/page_geometry.hpp"

namespace quirelet::edit {
namespace {

// A copy of the dictionary an entry stands for: a reference is fetched, a stream gives its
// dictionary; anything else gives none.
std::optional<cos::CosDictionary> dictionary_value(const cos::CosDocument& document, const cos::CosObject* value) {
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*value);
  const cos::CosDictionary* dict = resolved->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  return dict->clone();
}

// A TextLine stores font names in this converted form, so a raw name from a ShownText has to be
// converted before the two are compared.
std::string as_text(const std::string& bytes) {
  return base::utf8_lossy(base::byte_view(bytes));
}

// Sides 0 and 1 take the smaller value, 2 and 3 the larger. A side that is not a number never
// replaces a number, and is itself replaced by one.
void unite(Box& box, const Box& other) {
  for (int i = 0; i < 2; ++i) {
    if (!std::isnan(other[i])) box[i] = std::isnan(box[i]) ? other[i] : std::min(box[i], other[i]);
    if (!std::isnan(other[i + 2]))
      box[i + 2] = std::isnan(box[i + 2]) ? other[i + 2] : std::max(box[i + 2], other[i + 2]);
  }
}

// The length of the text y axis on the page, without the font size: a text matrix scaling by 2
// under a CTM scaling by 1.5 gives 3.
double y_scale_of(const content::Matrix& m, const content::Matrix& ctm) {
  const double c2 = m.c * ctm.a + m.d * ctm.c;
  const double d2 = m.c * ctm.b + m.d * ctm.d;
  return std::sqrt(c2 * c2 + d2 * d2);
}

std::string trimmed(std::string_view text) {
  return std::string(base::trim_unicode_white_space(text));
}

}  // namespace

namespace detail {

// The size is kept at 1 or more because the distances allowed in continues_line are multiples of
// it and would vanish for tiny text.
LineTail tail_of(const ShownText& shown) {
  return {shown.baseline_y, shown.end_x, std::max(shown.size, 1.0), shown.text_object};
}

// Joins only showings of the same text object, font, size, style and colour. For a tail of size 10
// the baselines must differ by less than 3, and the new start must lie less than 10 before or 30
// after the end. The tail is the last showing, not the line's beginning, so small shifts may add
// up along a line.
bool continues_line(const TextLine& line, const ShownText& shown, const LineTail& tail) {
  const double gap = shown.start_x - tail.end_x;
  return shown.text_object == tail.text_object && as_text(shown.font_resource) == line.font_resource &&
         std::abs(shown.size - line.size) < 0.01 && shown.bold == line.bold && shown.italic == line.italic &&
         last_fill_color(shown.state.fill_ops) == line.color &&
         std::abs(shown.baseline_y - tail.baseline_y) < 0.3 * tail.size && shown.start_x > tail.end_x - tail.size &&
         gap < 3.0 * tail.size;
}

// The tail must still describe the showing before this one, since the gap is measured from its
// end.
void extend_line(TextLine& line, const ShownText& shown, const LineTail& tail) {
  const double gap = shown.start_x - tail.end_x;
  // At size 10 a gap of more than 2 stands for a space, unless one is already there on either
  // side.
  if (gap > 0.2 * line.size && !line.text.ends_with(' ') && !shown.text.starts_with(' ')) line.text.push_back(' ');
  line.text += shown.text;
  unite(line.bbox, shown.bbox);
  line.op_indices.push_back(shown.op_index);
  if (!shown.fully_mapped) line.fully_mapped = false;
  line.color = last_fill_color(shown.state.fill_ops);
}

// Spans, matrices, baseline and start come from the first showing and are left alone by
// extend_line, so they tell where and in what state the whole line begins.
TextLine start_line(const ShownText& shown, std::size_t stream_index) {
  TextLine line;
  line.text = shown.text;
  line.font_resource = as_text(shown.font_resource);
  line.base_font = shown.base_font;
  line.op_indices = {shown.op_index};
  line.span = copy_operation_span(shown.state);
  line.text_object_span = copy_operation_span(shown.text_object_state);
  line.text_matrix = shown.text_matrix;
  line.line_matrix = shown.line_matrix;
  line.y_scale = y_scale_of(shown.text_matrix, shown.state.ctm);
  line.ctm = shown.state.ctm;
  line.baseline_y = shown.baseline_y;
  line.start_x = shown.start_x;
  line.bt_index = shown.bt_index;
  line.bbox = shown.bbox;
  line.size = shown.size;
  line.color = last_fill_color(shown.state.fill_ops);
  line.stream_index = stream_index;
  line.bold = shown.bold;
  line.italic = shown.italic;
  line.fully_mapped = shown.fully_mapped;
  return line;
}

bool outside_box(const Box& box, const content::Rect& visible) {
  // A box that is not a number on some side cannot be placed, so it is kept.
  if (std::ranges::any_of(box, [](double v) { return std::isnan(v); })) return false;
  // The comparisons are strict, so a box that just touches the visible edge does not count as
  // outside.
  return box[2] < visible.x0 || box[0] > visible.x1 || box[3] < visible.y0 || box[1] > visible.y1;
}

}  // namespace detail

// The index counts from 0, so a document with three pages refuses 3.
std::expected<pagetree::PageEntry, EditError> page_entry_at(const cos::CosDocument& document,
                                                            std::uint64_t page_index) {
  auto pages = pagetree::flatten_page_tree(document);
  if (page_index >= pages.size()) return std::unexpected(EditError::page_out_of_range(page_index));
  return std::move(pages[page_index]);
}

std::expected<PageTextContent, EditError> read_page_text_content(const cos::CosDocument& document,
                                                                 std::uint64_t page_index, std::uint64_t limit) {
  auto page = page_entry_at(document, page_index);
  if (!page) return std::unexpected(page.error());
  PageTextContent read;
  // Missing resources or fonts give empty dictionaries and not an error, so the page is still
  // read. Both are clones, so changing them does not change the document.
  read.resources = dictionary_value(document, page->dict.get("Resources")).value_or(cos::CosDictionary{});
  read.fonts = dictionary_value(document, read.resources.get("Font")).value_or(cos::CosDictionary{});
  read.entries = read_page_content(document, page->dict, limit);
  std::vector<std::vector<std::uint8_t>> pieces;
  pieces.reserve(read.entries.size());
  // Entries without bytes give a piece too, so pieces and entries share the same indices.
  for (const ContentEntry& entry : read.entries) pieces.push_back(entry.bytes);
  read.joined = join_lines_with_offsets(pieces);
  // The streams are parsed as one text because state set in one carries on into the next.
  read.operations = content::parse_content(read.joined.text);
  read.page = std::move(*page);
  return read;
}

std::expected<std::vector<TextLine>, EditError> analyze_page_lines(const cos::CosDocument& document,
                                                                   std::uint64_t page_index) {
  // Only finds the lines (an edit rereads the content it rewrites), so within what the renderer
  // draws.
  auto read = read_page_text_content(document, page_index, pagetree::kContentReadLimit);
  if (!read) return std::unexpected(read.error());
  fonts::FontCache cache;
  TextStateStack stack;
  const std::vector<ShownText> shown = analyze_page_text(document, read->operations, read->fonts, cache, stack);
  const std::vector<std::uint64_t>& ends = read->joined.ends;
  // Finds the first stream whose end lies beyond the operation's start: with ends 100 and 250, a
  // start of 100 belongs to stream 1. A start past the last end goes to the last stream.
  const auto stream_of = [&](const ShownText& s) -> std::size_t {
    if (ends.empty()) return 0;
    const std::uint64_t start = read->operations[s.op_index].start;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      if (ends[i] > start) return i;
    }
    return ends.size() - 1;
  };

  std::vector<TextLine> lines;
  detail::LineTail tail;
  std::size_t tail_stream = 0;
  for (const ShownText& r : shown) {
    const std::size_t stream = stream_of(r);
    // A line never crosses from one stream to another, so its single stream_index holds for all
    // its operations.
    if (!lines.empty() && stream == tail_stream && detail::continues_line(lines.back(), r, tail)) {
      detail::extend_line(lines.back(), r, tail);
    } else {
      lines.push_back(detail::start_line(r, stream));
    }
    // Updated after the merge, for every showing, so that the next one is measured against its
    // direct neighbour.
    tail = detail::tail_of(r);
    tail_stream = stream;
  }
  // Blank lines are removed only at the end, because a line that starts with a showing of spaces
  // may still be extended with text.
  std::erase_if(lines, [](const TextLine& l) { return base::trim_unicode_white_space(l.text).empty(); });
  return lines;
}

// One match is enough, of the left edges, the centres or the right edges, so left-aligned, centred
// and right-aligned text all pass. The tolerance is one font size, but at least 1.
bool lines_aligned(const TextLine& prev, const TextLine& line) {
  const double tol = std::max(line.size, 1.0);
  if (std::abs(prev.start_x - line.start_x) < tol) return true;
  if (std::abs((prev.bbox[0] + prev.bbox[2]) / 2 - (line.bbox[0] + line.bbox[2]) / 2) < tol) return true;
  return std::abs(prev.bbox[2] - line.bbox[2]) < tol;
}

// Expects the lines in the order they follow each other on the page: each is compared only with
// the last line of the latest paragraph, so an unrelated line in between splits a paragraph.
std::vector<TextParagraph> group_lines_into_paragraphs(const std::vector<TextLine>& lines) {
  std::vector<TextParagraph> paragraphs;
  double line_step = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TextLine& l = lines[i];
    bool joins = false;
    double step = 0;
    if (i > 0 && !paragraphs.empty()) {
      const TextParagraph& p = paragraphs.back();
      const TextLine& prev = lines[p.line_indices.back()];
      // Page y grows upwards, so a line further down gives a positive step.
      step = prev.baseline_y - l.baseline_y;
      // At size 10 the step must be over 8 and under 25. From the third line on it must also be
      // within a fifth of the first step: after 12, more than 9.6 and less than 14.4.
      joins = prev.stream_index == l.stream_index && prev.font_resource == l.font_resource &&
              prev.base_font == l.base_font && prev.bold == l.bold && prev.italic == l.italic &&
              prev.color == l.color && std::abs(prev.size - l.size) < 0.01 && lines_aligned(prev, l) &&
              step > 0.8 * l.size && step < 2.5 * l.size &&
              (p.line_indices.size() < 2 || std::abs(step - line_step) < 0.2 * line_step);
    }
    if (joins) {
      TextParagraph& p = paragraphs.back();
      // A final hyphen is taken as a word break and dropped, with no space added: "exam-" and
      // "ple" give "example".
      if (p.text.ends_with('-')) {
        p.text.pop_back();
      } else {
        p.text.push_back(' ');
      }
      p.text += trimmed(l.text);
      unite(p.bbox, l.bbox);
      p.line_indices.push_back(i);
      // Set once, by the first two lines, and then kept as the measure for the rest of the
      // paragraph, so the spacing cannot drift from line to line.
      if (p.line_indices.size() == 2) line_step = step;
    } else {
      TextParagraph p;
      p.text = trimmed(l.text);
      p.font_name = l.base_font;
      p.line_indices = {i};
      p.bbox = l.bbox;
      p.size = l.size;
      p.color = l.color;
      p.bold = l.bold;
      p.italic = l.italic;
      paragraphs.push_back(std::move(p));
    }
  }
  return paragraphs;
}

std::expected<std::vector<TextParagraph>, EditError> list_page_paragraphs(const cos::CosDocument& document,
                                                                          std::uint64_t page_index) {
  auto lines = analyze_page_lines(document, page_index);
  if (!lines) return std::unexpected(lines.error());
  return group_lines_into_paragraphs(*lines);
}

}  // namespace quirelet::edit
