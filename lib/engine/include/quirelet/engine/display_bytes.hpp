#pragma once
// Drawing a file that no session holds open, as a command that shows one page does.
#include <optional>
#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::engine {

// Whether the file's interactive form asks viewers to make its fields' appearances
// (/NeedAppearances true), read through the renderer's lazy parse: only the catalog and the form
// dictionary are looked at, so a file that asks for nothing costs no more than the page drawn.
[[nodiscard]] bool asks_for_field_appearances(const pdf_syntax::SyntaxDocument& parsed);

// The bytes to draw for the file, as a session's render source has them: with the appearances of
// comments stored without one and the form field appearances its form asks viewers to make, or
// the file's own bytes when nothing needs one or it cannot be read by the object layer. The
// file's bytes are never changed. Reads the whole file: callers ask asks_for_field_appearances
// and page_lacks_comment_appearances first.
[[nodiscard]] base::SharedBytes display_bytes(const base::SharedBytes& file_bytes,
                                              const std::optional<std::string>& password);

// The bytes whose pages are shown and read for the file: where its form asks viewers to make its
// fields' appearances or a comment has none, a copy with them made (display_bytes), else
// `file_bytes` themselves. `opened` is a render document over `file_bytes`; both are read
// through its parse, so the whole file is loaded only for a file that needs it. The `text` command reads a
// file it has not opened from here, as an open session's render source has its pages.
[[nodiscard]] base::SharedBytes shown_bytes(const render::RenderDocument& opened, const base::SharedBytes& file_bytes,
                                            const std::optional<std::string>& password);

// Whether page `index` of the parse holds an annotation that the appearances made for a form's
// fields could change: a widget, or a field merged with its annotation (one with /FT, /Parent or
// /Kids). True as well when the parse does not hold that page.
[[nodiscard]] bool page_holds_fields(const pdf_syntax::SyntaxDocument& parsed, std::uint64_t index);

// Whether page `index` of the parse holds a comment stored without a normal appearance (no /AP
// /N), one the appearances made for comments could draw: any annotation but a widget, link or
// pop-up. False when the parse does not hold that page.
[[nodiscard]] bool page_lacks_comment_appearances(const pdf_syntax::SyntaxDocument& parsed, std::uint64_t index);

// The bytes page `index` is shown from: display_bytes where the page holds fields whose form
// asks for their appearances (page_holds_fields) or a comment without one, else `file_bytes`
// themselves, which show it the same without the whole file being loaded and written again for
// appearances elsewhere.
[[nodiscard]] base::SharedBytes shown_page_bytes(const render::RenderDocument& opened,
                                                 const base::SharedBytes& file_bytes,
                                                 const std::optional<std::string>& password, std::uint64_t index);

}  // namespace quirelet::engine
