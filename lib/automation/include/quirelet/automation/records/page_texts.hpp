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

// A page text the caller owns outright: the three lists copied out of the job's shared text, so a
// worker thread hands back a value and the job's handle is released on the thread that ran it.
using OwnedPageText = render::PageText;

// The text of one page through a render document on the calling thread; an empty text when the
// job gives none, the job's error text when it fails.
[[nodiscard]] std::expected<OwnedPageText, std::string> extract_page_text(render::RenderDocument& document,
                                                                          std::size_t page_index);
// One shared text per requested index, in request order and with repetitions.
[[nodiscard]] std::expected<std::vector<render::SharedPageText>, ToolError> extract_page_texts_parallel(
    ToolSession& session, std::uint64_t id, std::span<const std::size_t> indices);
// Every character of the page in reading order, a blank for a word space, a line feed between
// lines.
[[nodiscard]] std::string page_text_string(const render::PageText& text);

}  // namespace quirelet::automation
