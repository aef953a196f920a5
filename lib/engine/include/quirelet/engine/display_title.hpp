#pragma once
// The name a document goes by in the window's title: its own title when the document asks for
// that and the title says something, else the session's name (normally the file name).
#include <string>

#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {

// The Info title, trimmed, when the viewer preferences ask for it (DisplayDocTitle); a title that
// is a placeholder ("untitled", or one word starting "about:", "blob:" or "data:") falls back to
// the session's name like a missing one.
[[nodiscard]] std::string display_title(const DocumentSession& session);

}  // namespace quirelet::engine
