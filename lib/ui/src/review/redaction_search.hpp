#pragma once
// Finding what Find text and redact marks: every page's text is read afresh from the document's
// bytes and searched with the form's query or pattern.
#include <cstdint>
#include <vector>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/engine/engine.hpp"
#include "review/redaction_rules.hpp"

namespace quirelet::gui {

// One match: its page (zero-based) and one quadrilateral per line it covers, in PDF user space.
struct RedactionTarget {
  std::uint64_t page = 0;
  std::vector<annot::Quad> quads;
};

// The matches of every page in page order; a page whose text can't be read adds none.
[[nodiscard]] std::vector<RedactionTarget> find_redaction_targets(const engine::DocumentSession& session,
                                                                  const RedactSearchForm& form);

}  // namespace quirelet::gui
