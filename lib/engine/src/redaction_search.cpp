#include "quirelet/engine/redaction_search.hpp"

#include <algorithm>
#include <span>

#include "quirelet/base/utf.hpp"
#include "quirelet/redact/annotation_text.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::engine {
namespace {

// An annotation's text as page text for the searches: one character per code point, a new line
// at each line break. The boxes stay empty; a match marks the annotation as a whole.
render::PageText annotation_page_text(std::string_view contents) {
  render::PageText text;
  std::uint32_t line = 0;
  base::for_each_code_point(contents, [&](char32_t c) {
    if (c == U'\n' || c == U'\r') {
      ++line;
      return;
    }
    render::TextChar ch;
    base::append_utf8(ch.text, c);
    text.chars.push_back(std::move(ch));
    text.line_ids.push_back(line);
    text.space_before.push_back(false);
  });
  return text;
}

redact::Rect quad_extent(const annot::Quad& quad) {
  redact::Rect box{quad[0], quad[1], quad[0], quad[1]};
  for (std::size_t k = 2; k < quad.size(); k += 2) {
    box.x0 = std::min(box.x0, quad[k]);
    box.x1 = std::max(box.x1, quad[k]);
    box.y0 = std::min(box.y0, quad[k + 1]);
    box.y1 = std::max(box.y1, quad[k + 1]);
  }
  return box;
}

bool overlaps(const redact::Rect& a, const redact::Rect& b) noexcept {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The text the pattern scanners read: the characters' scalars in reading order, every white
// space as a plain space, and one space where a word or a line ends; `owner` gives the character
// each scalar came from.
struct ScannedText {
  std::vector<char32_t> scalars;
  std::vector<std::size_t> owner;
};

ScannedText pattern_text(const render::PageText& text) {
  ScannedText out;
  for (std::size_t i = 0; i < text.chars.size(); ++i) {
    const bool gap = i > 0 && ((i < text.space_before.size() && text.space_before[i]) ||
                               (i < text.line_ids.size() && text.line_ids[i] != text.line_ids[i - 1]));
    if (gap && !out.scalars.empty() && out.scalars.back() != U' ') {
      out.scalars.push_back(U' ');
      out.owner.push_back(i);
    }
    base::for_each_code_point(text.chars[i].text, [&](char32_t c) {
      out.scalars.push_back(base::is_unicode_white_space(c) ? U' ' : c);
      out.owner.push_back(i);
    });
  }
  return out;
}

std::vector<render::TextMatch> find_pattern_in_page_text(const render::PageText& text,
                                                         redact::RedactionPattern pattern) {
  const ScannedText scanned = pattern_text(text);
  std::vector<render::TextMatch> matches;
  for (const auto& [start, end] : redact::find_pattern_matches(pattern, scanned.scalars)) {
    if (end <= start || end > scanned.scalars.size()) continue;
    matches.push_back({scanned.owner[start], scanned.owner[end - 1] + 1});
  }
  return matches;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> redaction_ranges(const render::PageText& text,
                                                                  const RedactionQuery& query) {
  std::vector<render::TextMatch> matches;
  if (query.pattern) {
    matches = find_pattern_in_page_text(text, *query.pattern);
  } else {
    matches = text.find(query.text, false, false);
  }
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  ranges.reserve(matches.size());
  for (const render::TextMatch& match : matches) ranges.emplace_back(match.start, match.end);
  return ranges;
}

std::vector<RedactionTarget> page_redaction_targets(std::size_t page, const render::PageText& text,
                                                    const render::PageGeometry& geometry, const RedactionQuery& query) {
  std::vector<RedactionTarget> targets;
  for (const auto& [start, end] : redaction_ranges(text, query)) {
    RedactionTarget target{page, {}, false};
    for (const render::TextRect& rect : text.selection_rects(start, end))
      target.quads.push_back(render::display_rect_to_quad(geometry, rect));
    if (!target.quads.empty()) targets.push_back(std::move(target));
  }
  return targets;
}

// The page text holds what a visible appearance of a free-text annotation shows, but not the
// text of one without an appearance (or a hidden one), which other readers still show; so each
// annotation's text is searched on its own.
void add_annotation_redaction_targets(const cos::CosDocument& document, std::span<const std::size_t> pages,
                                      const RedactionQuery& query, std::vector<RedactionTarget>& targets) {
  const std::size_t text_marks = targets.size();
  for (const redact::AnnotationText& annotation : redact::read_free_text_annotations(document)) {
    if (std::ranges::find(pages, annotation.page_index) == pages.end()) continue;
    const auto marks = std::span(targets).first(text_marks);
    const bool covered = std::ranges::any_of(marks, [&](const RedactionTarget& mark) {
      return mark.page == annotation.page_index && std::ranges::any_of(mark.quads, [&](const annot::Quad& quad) {
               return overlaps(quad_extent(quad), annotation.rect);
             });
    });
    if (covered || redaction_ranges(annotation_page_text(annotation.text), query).empty()) continue;
    const redact::Rect& r = annotation.rect;
    targets.push_back({static_cast<std::size_t>(annotation.page_index),
                       {annot::Quad{r.x0, r.y1, r.x1, r.y1, r.x0, r.y0, r.x1, r.y0}},
                       true});
  }
}

}  // namespace quirelet::engine
