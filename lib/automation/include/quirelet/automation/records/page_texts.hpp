#pragma once
// Page text through the session's page-text cache: extracted once per document state, on
// worker threads when enough pages are missing.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "quirelet/automation/session/tool_session.hpp"

namespace quirelet::automation {

// The text of one page through a render document on the calling thread; an empty text when the
// job gives none, the job's error text when it fails.
[[nodiscard]] std::expected<render::SharedPageText, std::string> extract_page_text(render::RenderDocument& document,
                                                                                   std::size_t page_index);
// One shared text per requested index, in request order and with repetitions.
[[nodiscard]] std::expected<std::vector<render::SharedPageText>, ToolError> extract_page_texts_parallel(
    ToolSession& session, std::uint64_t id, std::span<const std::size_t> indices);
// Every character of the page in reading order, a blank for a word space, a line feed between
// lines.
[[nodiscard]] std::string page_text_string(const render::PageText& text);

}  // namespace quirelet::automation
