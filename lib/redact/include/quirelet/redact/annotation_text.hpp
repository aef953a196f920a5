#pragma once
// The text free-text annotations draw over a page. It lies outside the page's content, so no
// page text holds it, yet a redaction that searches the page must not miss it.
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/redact/marks.hpp"

namespace quirelet::redact {

struct AnnotationText {
  std::uint64_t page_index = 0;
  cos::ObjectId annotation_id;
  Rect rect;  // the annotation's /Rect, page space, normalised
  // UTF-8: the Contents, then on a line of its own each string the normal appearance shows.
  std::string text;
};

// Every FreeText annotation (by page in page-tree order, on a page in /Annots order) that has a
// usable /Rect and some text. Never fails: what cannot be read is skipped.
[[nodiscard]] std::vector<AnnotationText> read_free_text_annotations(const cos::CosDocument& document);

}  // namespace quirelet::redact
