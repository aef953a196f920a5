#pragma once
// What `render` and `text` share: opening the file for page jobs on this thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cli.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::cli {

// The password of `--password` as the readers take it, none without the option.

// A render document over the bytes whose open options carry only the password.
[[nodiscard]] render::RenderDocument open_page_document(const base::SharedBytes& bytes,
                                                        const std::optional<std::string>& password);
// A render document for drawing the page at `page` (from 0) alone: the other pages are not read, and
// form fields show their values where the form asks viewers to make its appearances.
[[nodiscard]] render::RenderDocument open_one_page_document(const base::SharedBytes& bytes,
                                                            const std::optional<std::string>& password,
                                                            std::uint64_t page);

}  // namespace quirelet::cli
