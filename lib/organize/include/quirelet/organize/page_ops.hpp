#pragma once
// The page operations of the edit history: moving, rotating, inserting, duplicating, deleting and
// replacing pages. Pages are zero-based indices into the page list taken before the operation;
// every index is checked before anything changes.
#include <cstdint>
#include <expected>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

// Moves the pages (as one block in page order) so that `target` staying pages precede it.
[[nodiscard]] std::expected<void, OrganizeError> reorder_pages(cos::CosDocument& doc,
                                                               const std::vector<std::uint64_t>& pages,
                                                               std::uint64_t target);

// Turns each listed page by `degrees` truncated to quarter turns; a repeated page turns again.
[[nodiscard]] std::expected<void, OrganizeError> rotate_pages(cos::CosDocument& doc,
                                                              const std::vector<std::uint64_t>& pages,
                                                              std::int64_t degrees);

// A blank page of `width` by `height` points at `position` (past the end appends).
[[nodiscard]] std::expected<cos::ObjectId, OrganizeError> insert_blank_page(cos::CosDocument& doc,
                                                                            std::uint64_t position, double width,
                                                                            double height);

// Copies of the pages, in page order, as one block after the last of them.
[[nodiscard]] std::expected<void, OrganizeError> duplicate_pages(cos::CosDocument& doc,
                                                                 const std::vector<std::uint64_t>& pages);

// Removes the pages, unlinks their form widgets, clears bookmark and link destinations to them
// and frees the page objects. LastPage when no page would remain.
[[nodiscard]] std::expected<void, OrganizeError> delete_pages(cos::CosDocument& doc,
                                                              const std::vector<std::uint64_t>& pages);

// The i-th target page takes the content, resources, boxes and rotation of the i-th source page;
// the targets keep their objects, annotations and every link to them.
[[nodiscard]] std::expected<void, OrganizeError> replace_page_content(cos::CosDocument& doc,
                                                                      const std::vector<std::uint64_t>& targets,
                                                                      const cos::CosDocument& source,
                                                                      const std::vector<std::uint64_t>& source_pages);

}  // namespace quirelet::organize
