#pragma once
// The summary of comments: the display name of each comment's kind, the plain-text report of a
// document's comments in a chosen order (`Engine::create_comments_summary_document` lays it out
// as a new PDF).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/engine_error.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::engine {

enum class SummaryOrder : std::uint8_t { Page = 0, Author = 1, Date = 2, Kind = 3 };

// "page", "author", "date" or "type", ASCII case ignored.
[[nodiscard]] std::optional<SummaryOrder> comment_sort_order_from_name(std::string_view name);

// The display name of an annotation Subtype ("Text" is "Sticky Note"); any other name as given.
[[nodiscard]] std::string_view annotation_kind_name(std::string_view subtype) noexcept;
// The kind a comment is shown as: callouts, typewriter text and clouds by their intent.
[[nodiscard]] std::string_view comment_display_kind(const render::CommentSummary& comment) noexcept;

// The report: a title line, then each top-level comment with its number on its page, author,
// kind, date, contents and replies.
[[nodiscard]] std::string comments_summary(std::string_view title, const std::vector<render::CommentSummary>& comments,
                                           SummaryOrder order);

}  // namespace quirelet::engine
