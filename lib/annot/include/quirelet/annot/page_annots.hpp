#pragma once
// Finding comments: the pages in order, each page's /Annots list as stored, storing a list
// back, rebuilding one comment's normal appearance and the page an explicit destination names.
#include <cstddef>
#include <expected>
#include <optional>
#include <vector>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::annot {

// The pages as `pagetree::flatten_page_tree` lists them (the pages every command numbers);
// NoPageTree without a usable /Root, catalog or /Pages reference.
[[nodiscard]] std::expected<std::vector<cos::ObjectId>, AnnotError> annot_list_page_ids(const cos::CosDocument& doc);
// The items of the page's /Annots array exactly as stored; empty when there is none.
[[nodiscard]] std::vector<cos::CosObject> read_page_annots(const cos::CosDocument& doc, cos::ObjectId page);
// Stores a new /Annots list: in the array object when /Annots refers to one, else on the page.
[[nodiscard]] std::expected<void, AnnotError> write_page_annots(cos::CosDocument& doc, cos::ObjectId page,
                                                                std::vector<cos::CosObject> annots);
// Draws the comment's normal appearance again and points its /AP /N at it.
[[nodiscard]] std::expected<void, AnnotError> regenerate_annotation_appearance(cos::CosDocument& doc,
                                                                               cos::ObjectId annotation);
// A copy of the document in which every comment without a normal appearance has the one its
// dictionary draws; none when no comment needed one (or the document has no page tree).
[[nodiscard]] std::optional<cos::CosDocument> comments_with_appearances(const cos::CosDocument& doc);
// The index of the page an explicit destination names, or none.
[[nodiscard]] std::optional<std::size_t> destination_page_index(const cos::CosDocument& doc,
                                                                const std::vector<cos::ObjectId>& page_ids,
                                                                const cos::CosObject& destination);

}  // namespace quirelet::annot
