#pragma once
// The text of a page's own content stream, without annotation appearances: the interpreter run
// over a TextDevice in the page's display space, then the four directions laid out and joined.
// The page job runs the content in a context of its own and then the annotations in the same one;
// tools and tests that only need the content use the forms that make the context themselves.
#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-interpret/interpreter_settings.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/page.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/text_device.hpp"

namespace quirelet::render {

// The interpreter context of the page's display space: points, origin at the top-left corner of
// the displayed page, y downwards, clipped to the displayed page.
[[nodiscard]] pdf_interpret::InterpreterContext display_space_context(
    const pdf_syntax::SyntaxPage& page, const pdf_interpret::InterpreterCache& cache,
    const pdf_interpret::InterpreterSettings& settings);

// Runs the page's content over `device` in `context`, made by display_space_context.
void show_page_content(const pdf_syntax::SyntaxPage& page, pdf_interpret::InterpreterContext& context,
                       TextDevice& device);
// The same in a display-space context of its own.
void show_page_content(const pdf_syntax::SyntaxPage& page, const pdf_interpret::InterpreterCache& cache,
                       const pdf_interpret::InterpreterSettings& settings, TextDevice& device);

[[nodiscard]] PageText extract_page_content_text(const pdf_syntax::SyntaxPage& page,
                                                 const pdf_interpret::InterpreterCache& cache,
                                                 const pdf_interpret::InterpreterSettings& settings);

}  // namespace quirelet::render
