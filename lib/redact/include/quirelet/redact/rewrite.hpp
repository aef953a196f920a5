#pragma once
// The content rewriter: follows one page's graphics and text state just far enough to know
// where every glyph, path, shading, image and form lands, and rewrites the operations so that
// nothing shows inside the redaction areas while everything else stays where it was. In
// count-only mode it changes nothing and counts what it still finds under the areas. The same
// walk removes hidden content: text a reader cannot see (hidden-text mode, with the page's
// visible box) and what is drawn in optional-content groups that are switched off.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::redact {

using content::Matrix;
using content::Rect;

struct ContentRewriteContext {
  std::vector<Rect> areas;  // page space
  // Present: hidden-text mode, in which glyphs that are invisible or lie outside this box go
  // instead of those under the areas, and every form is entered.
  std::optional<Rect> visible_box;
  // Optional-content groups whose content goes; empty leaves optional content alone.
  std::vector<cos::ObjectId> hidden_groups;
  // XObject names handed out during this run, across the page and its forms.
  std::vector<std::string> issued_names;
  std::uint64_t glyphs_removed = 0;
  // Hidden optional-content sections and XObjects removed (sections are counted in count-only
  // mode too).
  std::uint64_t hidden_content_removed = 0;
  std::uint64_t depth = 0;
  bool count_only = false;
};

struct ContentRewriteResult {
  // One entry per input stream: the new decoded bytes, or none when the stream is unchanged.
  std::vector<std::optional<std::vector<std::uint8_t>>> streams;
  // XObjects this call created at its own level, which the caller enters into the resources.
  std::vector<std::pair<std::string, cos::ObjectId>> added_xobjects;
  // Count-only mode: glyphs and inline images found under the areas here and in every form.
  std::uint64_t found_count = 0;
  // XObject names this level no longer draws because the rewriter removed or replaced every use:
  // the caller drops them from the resources, so the old image or form does not stay reachable
  // from the saved file.
  std::vector<std::string> retired_xobjects;
};

// Adds replacement forms to the document; never changes an existing object; never fails.
[[nodiscard]] ContentRewriteResult rewrite_content_for_redaction(cos::CosDocument& document,
                                                                 ContentRewriteContext& context,
                                                                 std::span<const std::vector<std::uint8_t>> content,
                                                                 const cos::CosDictionary& resources,
                                                                 const Matrix& initial_matrix);

// Strict overlap: touching edges do not overlap; a NaN bound of `box` takes the area's bound.
[[nodiscard]] bool rects_overlap(const Rect& box, const Rect& area) noexcept;
// Some area holds the rectangle, with 0.01 of slack on every side.
[[nodiscard]] bool area_contains_rect(std::span<const Rect> areas, const Rect& rect) noexcept;
// One even-odd clip per area overlapping `bounds` that leaves that area out; none when the
// CTM cannot be inverted.
[[nodiscard]] std::optional<std::vector<content::ContentOperation>> exclusion_clip_operations(
    std::span<const Rect> areas, const Matrix& ctm, const Rect& bounds);
// The operations of a pending path without its clip operators W and W*, in order.
[[nodiscard]] std::vector<content::ContentOperation> path_ops_without_clip(
    std::span<const content::ContentOperation> pending);
// A Reference to one of the groups, or a membership dictionary (/Type /OCMD) whose /OCGs are
// all among them.
[[nodiscard]] bool is_hidden_optional_content(std::span<const cos::ObjectId> hidden_groups,
                                              const cos::CosDocument& document, const cos::CosObject& value);
// A number for a new operation: an Integer when integral and below 10^15, else a Real with four
// decimals.
[[nodiscard]] cos::CosObject operand_number(double value);

}  // namespace quirelet::redact
