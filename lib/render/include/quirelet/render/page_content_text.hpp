#pragma once
// The text of a page's own content stream, without annotation appearances: the interpreter run
// over a TextDevice in the page's display space, then the four directions laid out and joined.
// The page job adds the annotations; tools and tests that only need the content use this.
#include "quirelet/pdf-interpret/interpreter_settings.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/page.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/text_device.hpp"

namespace quirelet::render {

// Runs the page's content over `device`, in display space: points, origin at the top-left
// corner of the displayed page, y downwards.
void show_page_content(const pdf_syntax::SyntaxPage& page, const pdf_interpret::InterpreterCache& cache,
                       const pdf_interpret::InterpreterSettings& settings, TextDevice& device);

[[nodiscard]] PageText extract_page_content_text(const pdf_syntax::SyntaxPage& page,
                                                 const pdf_interpret::InterpreterCache& cache,
                                                 const pdf_interpret::InterpreterSettings& settings);

}  // namespace quirelet::render
