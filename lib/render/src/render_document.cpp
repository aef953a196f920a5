#include "quirelet/render/render_document.hpp"

#include <chrono>
#include <utility>

#include "page_job_sizing.hpp"
#include "quirelet/pdf-raster/render_cache.hpp"
#include "quirelet/render/page_job.hpp"
#include "quirelet/render/page_text_on_page.hpp"

namespace quirelet::render {

RenderDocument::RenderDocument(std::shared_ptr<const pdf_syntax::SyntaxDocument> parsed, RenderOpenOptions options,
                               pdf_interpret::InterpreterSettings settings, base::SharedBytes bytes)
    : parsed_(std::move(parsed)),
      options_(std::move(options)),
      settings_(std::move(settings)),
      bytes_(std::move(bytes)) {}

RenderDocument RenderDocument::open(base::SharedBytes bytes, RenderOpenOptions options) {
  auto settings = make_interpreter_settings(options.layer_overrides, options.hide_comments);
  return open(std::move(bytes), std::move(options), std::move(settings));
}

RenderDocument RenderDocument::open(base::SharedBytes bytes, RenderOpenOptions options,
                                    pdf_interpret::InterpreterSettings settings) {
  auto parsed = open_syntax_document(bytes, password_bytes(options));
  return RenderDocument(std::move(parsed), std::move(options), std::move(settings), std::move(bytes));
}

RenderDocument RenderDocument::open_page(base::SharedBytes bytes, RenderOpenOptions options, std::uint64_t page) {
  auto settings = make_interpreter_settings(options.layer_overrides, options.hide_comments);
  auto parsed = open_syntax_document(bytes, password_bytes(options), page);
  return RenderDocument(std::move(parsed), std::move(options), std::move(settings), std::move(bytes));
}

std::optional<std::array<float, 2>> page_display_size(const RenderDocument& document, std::uint64_t page) {
  const pdf_syntax::SyntaxPage* found = document.parsed() ? document.parsed()->page_at(page) : nullptr;
  if (found == nullptr) return std::nullopt;
  return display_page_size(*found);
}

RenderResult RenderDocument::run_job(const RenderRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  if (parsed_ && parsed_->is_partial() && parsed_->page_at(request.page) == nullptr) {
    // Another page than the one the document was opened for: every page is listed now.
    parsed_ = open_syntax_document(bytes_, password_bytes(options_));
  }
  if (!parsed_) return finish_render_job(request, start, PageJobFailure{"the document could not be parsed", false});
  // One cache per job, text or drawing: nothing it loaded outlives it, and a font or colour space
  // that failed on one page is tried again on the next.
  auto cache = pdf_raster::new_render_cache();
  PageJobOutcome outcome = run_page_job(*parsed_, cache, settings_, request);
  if (const auto* failure = std::get_if<PageJobFailure>(&outcome); failure != nullptr && failure->fresh_parser) {
    // The crashed parse may hold half-built state; later jobs start anew.
    parsed_ = open_syntax_document(bytes_, password_bytes(options_));
  }
  return finish_render_job(request, start, std::move(outcome));
}

}  // namespace quirelet::render
