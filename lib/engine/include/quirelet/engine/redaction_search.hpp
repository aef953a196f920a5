#pragma once
// What a find-based redaction marks: every match of a text or a pattern in the pages' text, and
// the free-text annotations whose text matches, since they draw their text over the page where
// no page text holds it. The command line, the tools and the window all mark through here, so
// what one finds the others find too.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/redact/patterns.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::engine {

// A text, found anywhere with case and compatibility forms folded, or a pattern.
struct RedactionQuery {
  std::string text;
  std::optional<redact::RedactionPattern> pattern;  // set: the pattern is searched, not the text
};

// One mark to make: its page (zero-based) and one quadrilateral per line it covers, page space.
struct RedactionTarget {
  std::size_t page = 0;
  std::vector<annot::Quad> quads;
  bool over_annotation = false;  // covers a free-text annotation whose text matched
};

// The character ranges (start, end exclusive) of `text` that the query finds.
[[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> redaction_ranges(const render::PageText& text,
                                                                                const RedactionQuery& query);

// The matches of one page's text, each with the quadrilaterals of the lines it covers.
[[nodiscard]] std::vector<RedactionTarget> page_redaction_targets(std::size_t page, const render::PageText& text,
                                                                  const render::PageGeometry& geometry,
                                                                  const RedactionQuery& query);

// Appends a target over each free-text annotation on `pages` whose text the query finds and
// that no target already in `targets` overlaps: applying the marks then removes the annotation.
void add_annotation_redaction_targets(const cos::CosDocument& document, std::span<const std::size_t> pages,
                                      const RedactionQuery& query, std::vector<RedactionTarget>& targets);

}  // namespace quirelet::engine
