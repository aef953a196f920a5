#pragma once
// The catalog's /Extensions: which developer extensions of the PDF format the document declares
// it uses. Declaring them changes nothing a reader shows, so an update that only adds or raises
// such a declaration is harmless, as long as it declares nothing else.
#include "quirelet/cos/document.hpp"

namespace quirelet::sign {

// A dictionary (directly or through a reference) whose every value is a declaration, or an array
// of declarations: a dictionary of /BaseVersion (a name) and /ExtensionLevel (an integer), with
// optionally /URL and /ExtensionRevision (strings) and /Type /DeveloperExtensions, and no more.
[[nodiscard]] bool well_formed_extensions(const cos::CosDocument& document, const cos::CosObject& value);

}  // namespace quirelet::sign
