#pragma once
// What `render` and `text` share: opening the file for page jobs on this thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// Why the renderer could not parse the file, asked of the inspection, which can tell a file that
// needs a password or is damaged from one that merely has no pages (nothing then). The message
// begins with `command` and a colon.
[[nodiscard]] std::optional<CliError> unparsed_file_error(std::string_view command, const base::SharedBytes& bytes,
                                                          const std::optional<std::string>& password);

}  // namespace quirelet::cli
