#pragma once
// The print-ready PDF: a new file whose pages are the printing sheets, each drawing source pages
// as forms where the sheet layout places them, with frames and marks. The source is not changed.
#include <cstdint>
#include <expected>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/print/print_options.hpp"

namespace quirelet::print {

[[nodiscard]] std::expected<std::vector<std::uint8_t>, PrintError> build_print_document(const cos::CosDocument& doc,
                                                                                        const PrintOptions& options);

// The display size of every page in page order, as the layout takes them.
[[nodiscard]] PageSizes document_page_sizes(const cos::CosDocument& doc);

}  // namespace quirelet::print
