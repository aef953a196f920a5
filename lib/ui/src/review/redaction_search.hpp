#pragma once
// Finding what Find text and redact marks: every page's text is read from the document's render
// source, as the window draws it, and searched with the form's query or pattern, and so is the
// text of free-text annotations.
#include <vector>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/redaction_search.hpp"
#include "review/redaction_rules.hpp"

namespace quirelet::gui {

using RedactionTarget = engine::RedactionTarget;

// The matches of every page in page order (a page whose text can't be read adds none), then the
// free-text annotations whose text matches, found as redact_mark finds them.
[[nodiscard]] std::vector<RedactionTarget> find_redaction_targets(const engine::DocumentSession& session,
                                                                  const RedactSearchForm& form);

}  // namespace quirelet::gui
