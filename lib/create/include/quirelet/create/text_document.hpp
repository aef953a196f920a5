#pragma once
// Plain text flowed onto pages of Helvetica.
#include <expected>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/create/open_error.hpp"

namespace quirelet::create {

// Lines of `font_size` (clamped to 4 to 72; 11 when not a positive number) with one-inch
// margins; form feeds start new pages.
[[nodiscard]] std::expected<cos::CosDocument, OpenError> build_text_document(std::string_view title,
                                                                             std::string_view text, double page_width,
                                                                             double page_height, double font_size);

}  // namespace quirelet::create
