#pragma once
// Drawing a file that no session holds open, as a command that shows one page does.
#include <optional>
#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace quirelet::engine {

// Whether the file's interactive form asks viewers to make its fields' appearances
// (/NeedAppearances true), read through the renderer's lazy parse: only the catalog and the form
// dictionary are looked at, so a file that asks for nothing costs no more than the page drawn.
[[nodiscard]] bool asks_for_field_appearances(const pdf_syntax::SyntaxDocument& parsed);

// The bytes to draw for the file: with the form field appearances its form asks viewers to make
// (as a session's render source has them), or the file's own bytes when it asks for none or
// cannot be read by the object layer. The file's bytes are never changed. Reads the whole file:
// callers ask asks_for_field_appearances first.
[[nodiscard]] base::SharedBytes display_bytes(const base::SharedBytes& file_bytes,
                                              const std::optional<std::string>& password);

}  // namespace quirelet::engine
