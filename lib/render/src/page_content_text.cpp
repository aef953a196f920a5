/*
 * Runs a page's content stream through the interpreter into a TextDevice, then lays out the
 * collected glyphs as the page's text. The context's clip and the final layout both take their
 * size from display_page_size, so glyph positions and page bounds agree. A caller that passes its
 * own context can go on drawing in it afterwards.
 */
#include "page_content_text.hpp"

#include "page_job_sizing.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/render/text_layout.hpp"

namespace quirelet::render {

pdf_interpret::InterpreterContext display_space_context(const pdf_syntax::SyntaxPage& page,
                                                        const pdf_interpret::InterpreterCache& cache,
                                                        const pdf_interpret::InterpreterSettings& settings) {
  const auto t = page.render_transform(true);
  const pdf_interpret::Matrix ctm{t[0], t[1], t[2], t[3], t[4], t[5]};
  const auto [width, height] = display_page_size(page);
  return pdf_interpret::InterpreterContext(ctm, pdf_interpret::Rect{0, 0, double(width), double(height)}, cache,
                                           page.context().xref(), settings);
}

void show_page_content(const pdf_syntax::SyntaxPage& page, pdf_interpret::InterpreterContext& context,
                       TextDevice& device) {
  // Declared first so that it is still in force while interpret_content runs.
  const pdf_interpret::LimitsScope job_limits(context.limits);
  // Text is read once per page, so the page keeps no decoded content for it.
  const pdf_syntax::SyntaxPage::ContentRead content = page.read_content();
  // Counts the decoded size for as long as the content is being interpreted; a page without
  // readable content counts as 0.
  const pdf_interpret::DecodedContentCharge charge(content.bytes ? content.bytes->size() : 0);
  // Missing content becomes an empty stream, so the page simply shows nothing. `ops` reads through
  // a view, so `content` has to outlive it.
  pdf_syntax::ContentOpIter ops(content.bytes.value_or(std::span<const std::uint8_t>{}));
  pdf_interpret::interpret_content(ops, page.resources(), context, device);
}

void show_page_content(const pdf_syntax::SyntaxPage& page, const pdf_interpret::InterpreterCache& cache,
                       const pdf_interpret::InterpreterSettings& settings, TextDevice& device) {
  auto context = display_space_context(page, cache, settings);
  show_page_content(page, context, device);
}

PageText extract_page_content_text(const pdf_syntax::SyntaxPage& page, const pdf_interpret::InterpreterCache& cache,
                                   const pdf_interpret::InterpreterSettings& settings) {
  TextDevice device;
  show_page_content(page, cache, settings, device);
  const auto [width, height] = display_page_size(page);
  // take_lists comes after the whole content has run, since the layout needs every glyph.
  return assemble_page_text(device.take_lists(), width, height);
}

}  // namespace quirelet::render
