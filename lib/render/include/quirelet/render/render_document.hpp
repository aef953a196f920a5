#pragma once
// A document prepared for drawing pages and extracting page text on the caller's own thread:
// parsed once by the renderer's syntax layer and reused by every job until a crash asks for a
// fresh parse.
#include <cstdint>
#include <memory>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/interpreter_settings.hpp"
#include "quirelet/pdf-raster/render_cache.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::render {

class RenderDocument {
 public:
  // Never fails: a file that cannot be opened gives a document whose every job reports
  // "the document could not be parsed".
  [[nodiscard]] static RenderDocument open(base::SharedBytes bytes, RenderOpenOptions options);
  // The same with interpreter settings of the caller's own instead of those the options give.
  [[nodiscard]] static RenderDocument open(base::SharedBytes bytes, RenderOpenOptions options,
                                           pdf_interpret::InterpreterSettings settings);
  // The same, for a caller that means to draw the page at `page` (from 0) only: the page is
  // found through the page tree's counts without reading the other pages where the tree allows
  // (see SyntaxDocument::open_page). A job for any other page first parses the whole file
  // again; until then page_count and parsed show that one page.
  [[nodiscard]] static RenderDocument open_page(base::SharedBytes bytes, RenderOpenOptions options, std::uint64_t page);

  // Runs one job to completion. Jobs run one at a time. Every job, text or drawing, builds its
  // own cache, so nothing one job loaded is reused by the next; only the parse is shared, and a
  // job that crashes throws that away too.
  [[nodiscard]] RenderResult run_job(const RenderRequest& request);

  // Whether the last parse of the file succeeded.
  [[nodiscard]] bool is_parsed() const noexcept { return parsed_ != nullptr; }
  // The number of pages of the current parse; 0 when the file could not be parsed.
  [[nodiscard]] std::uint64_t page_count() const noexcept { return parsed_ ? parsed_->pages().size() : 0; }
  // The current parse; a job that crashed replaces it with a new one.
  [[nodiscard]] const std::shared_ptr<const pdf_syntax::SyntaxDocument>& parsed() const noexcept { return parsed_; }

 private:
  RenderDocument(std::shared_ptr<const pdf_syntax::SyntaxDocument> parsed, RenderOpenOptions options,
                 pdf_interpret::InterpreterSettings settings, base::SharedBytes bytes);

  std::shared_ptr<const pdf_syntax::SyntaxDocument> parsed_;
  RenderOpenOptions options_;
  pdf_interpret::InterpreterSettings settings_;
  base::SharedBytes bytes_;
};

}  // namespace quirelet::render
