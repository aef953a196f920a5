#pragma once
// A Fill & Sign picture stamp lifted off its page: its picture, rotation and opacity, and the
// document saved without it, from which the page behind it is drawn. The session is not changed.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/signature_images.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::engine {

struct DocumentSession;

struct SignatureDrag {
  SignatureImage image;
  std::uint64_t rotation = 0;  // 0, 90, 180 or 270
  std::uint64_t page = 0;
  base::SharedBytes background;
  render::RenderOpenOptions render_options;
  float opacity = 1;
};

// None when the comment is not a Fill & Sign picture stamp; a failure is a text ready to show.
[[nodiscard]] std::expected<std::optional<SignatureDrag>, std::string> prepare_signature_drag(
    const DocumentSession& session, std::uint64_t page, std::uint64_t comment);

// The shape (width ÷ height) a resize of the Fill & Sign picture stamp at (page, comment) keeps,
// as the page is displayed: the picture's own, turned when the stamp stands a quarter turn
// against its page. None for any other comment or a picture whose size cannot be read.
[[nodiscard]] std::optional<float> signature_stamp_aspect(const DocumentSession& session, std::uint64_t page,
                                                          std::uint64_t comment);

// The document saved without comment `comment` of page `page`, so the page can be drawn behind
// that comment while it is carried elsewhere. The session is not changed.
[[nodiscard]] std::expected<base::SharedBytes, std::string> document_without_comment(const DocumentSession& session,
                                                                                     std::uint64_t page,
                                                                                     std::uint64_t comment);

// The page of `background` drawn at `scale` pixels per point on the calling thread, with a render
// document of its own.
[[nodiscard]] std::expected<render::Pixmap, std::string> render_preview_at_scale(const SignatureDrag& source,
                                                                                 float scale);

}  // namespace quirelet::engine
