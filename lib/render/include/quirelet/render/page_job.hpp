#pragma once
// A page job: one request turned into a page image or the page's text, on the calling thread,
// with a bad page kept from harming the caller (bounded pixmaps, degenerate boxes replaced,
// crashes turned into messages that ask for a fresh parse).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/interpreter_settings.hpp"
#include "quirelet/pdf-raster/render_cache.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::render {

// A job that produced its page: the pixmap when drawing (text absent), or an empty pixmap and
// the page's text.
struct PageJobSuccess {
  Pixmap pixmap;
  std::shared_ptr<const PageText> text;
  // Pixels per point of a drawing; the size limits may have lowered it below the request's.
  float scale = 0;
};

// A job that failed. `fresh_parser` is set only after a crash inside the page reader: the
// caller then drops its parsed document and parses the file bytes again for later jobs.
struct PageJobFailure {
  std::string message;
  bool fresh_parser = false;
};

using PageJobOutcome = std::variant<PageJobSuccess, PageJobFailure>;

// The file parsed by the renderer's syntax layer with `password` (empty when there is none);
// null when it cannot be opened or the parser crashed. The document keeps its own reference to
// the bytes.
[[nodiscard]] std::shared_ptr<const pdf_syntax::SyntaxDocument> open_syntax_document(
    const base::SharedBytes& bytes, std::span<const std::uint8_t> password);
// The same, opened to draw the page at `page` (from 0): see SyntaxDocument::open_page.
[[nodiscard]] std::shared_ptr<const pdf_syntax::SyntaxDocument> open_syntax_document(
    const base::SharedBytes& bytes, std::span<const std::uint8_t> password, std::optional<std::uint64_t> page);

// The password bytes of the options, empty when there is none.
[[nodiscard]] std::span<const std::uint8_t> password_bytes(const RenderOpenOptions& options) noexcept;

// The interpreter settings every job of one document uses: the defaults with the font resolver
// that tries substitutes first, the user's layer overrides and the hide-comments flag; no stop
// flag.
[[nodiscard]] pdf_interpret::InterpreterSettings make_interpreter_settings(SharedLayerOverrides layer_overrides,
                                                                           bool hide_comments);

// Draws the requested page, loading fonts, resources and glyph outlines through `cache`, or
// extracts its text, loading them in a resource cache of the job's own. Never throws: a crash
// inside the page reader becomes a failure with `fresh_parser` set, after which the cache must not
// serve another job.
[[nodiscard]] PageJobOutcome run_page_job(const pdf_syntax::SyntaxDocument& document, pdf_raster::RenderCache& cache,
                                          const pdf_interpret::InterpreterSettings& settings,
                                          const RenderRequest& request);

// The result of a finished job: the outcome, the request and the whole milliseconds since
// `start` (0 when the clock reads earlier).
[[nodiscard]] RenderResult finish_render_job(const RenderRequest& request, std::chrono::steady_clock::time_point start,
                                             PageJobOutcome outcome);

}  // namespace quirelet::render
