#pragma once
// Combining several files into one new document: their pages in turn, one bookmark per file
// with the file's own bookmarks below it, their embedded files under unique names, the PDF/X
// identity when all agree, and identical resources merged.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/copy.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

struct CombineSource {
  // The title of the file's bookmark.
  std::string title;
  cos::CosDocument source;
  // The pages to take in this order (repeats allowed); none takes every page.
  std::optional<std::vector<std::uint64_t>> pages;
};

[[nodiscard]] std::expected<cos::CosDocument, OrganizeError> combine_files(const std::vector<CombineSource>& sources);

// Appends every (string key, stored value) pair of a name tree; nodes past depth 32 and
// repeated nodes are skipped.
void collect_name_tree_entries(const cos::CosDocument& doc, const cos::CosObject& node, std::uint8_t depth,
                               std::vector<std::pair<cos::Bytes, cos::CosObject>>& out);

struct CopiedOutline {
  cos::ObjectId first;
  cos::ObjectId last;
  std::uint64_t count = 0;
};

// Copies a chain of source bookmarks (with their children) under `parent`: title, colour, style
// and the destination mapped through `context.page_map`. Bounded by depth 33 and `budget` items.
std::optional<CopiedOutline> copy_outline_items(cos::CosDocument& destination, CopyContext& context,
                                                std::optional<cos::ObjectId> chain, cos::ObjectId parent,
                                                std::uint8_t depth, std::uint64_t& budget);

}  // namespace quirelet::organize
