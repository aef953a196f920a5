#pragma once
// The skeleton every new document is built on: blank pages, appended pages and the document
// information of a made document.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/create/open_error.hpp"

namespace quirelet::create {

// `page_count` empty pages; sides must be finite and 3 to 14400 points, the count 1 to 10000.
[[nodiscard]] std::expected<cos::CosDocument, OpenError> new_blank_document(double width, double height,
                                                                            std::uint64_t page_count);

// Adds a page of the given size at the origin to the end of the root page-tree node; its
// content, when given, is stored Flate-compressed before it. Returns the page's number.
[[nodiscard]] std::expected<cos::ObjectId, OpenError> append_page(cos::CosDocument& document, double width,
                                                                  double height, cos::CosDictionary resources,
                                                                  std::optional<std::vector<std::uint8_t>> content);

// Writes a document information dictionary of exactly the title and the producer.
void set_document_info(cos::CosDocument& document, std::string_view title);

}  // namespace quirelet::create
