#pragma once
// Copying pages from one document into another with everything they reach, then linking up what
// must not be copied unchanged: annotation page links and destinations, the form's root fields
// with the form-wide entries they draw on, and the optional-content configuration.
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/copy.hpp"
#include "quirelet/organize/destinations.hpp"
#include "quirelet/organize/organize_error.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

struct CopiedPages {
  // One destination page per requested index, in request order.
  std::vector<cos::ObjectId> pages;
  IdMap page_map;
  IdMap object_map;
};

// Copies the source pages at `indices` (repeats allowed) into `destination` at `position` (capped
// at its page count) and rewrites its page tree flat.
[[nodiscard]] std::expected<CopiedPages, OrganizeError> copy_pages(cos::CosDocument& destination,
                                                                   const cos::CosDocument& source,
                                                                   const std::vector<std::uint64_t>& indices,
                                                                   std::uint64_t position);
// The same with the source's page list (`collect_page_nodes`) and, when given, its named
// destinations already read, for callers that copy from one source many times.
[[nodiscard]] std::expected<CopiedPages, OrganizeError> copy_pages(
    cos::CosDocument& destination, const cos::CosDocument& source, std::span<const PageNode> source_pages,
    const std::vector<std::uint64_t>& indices, std::uint64_t position, const NamedDestinations* names = nullptr);

// Gives every copied annotation its /P and maps its /Dest and go-to /A to the copied pages. The
// source's named destinations are read here unless `names` gives them, read once already.
void finish_copied_annotations(CopyContext& context, cos::CosDocument& destination, const IdMap& annotation_pages,
                               const NamedDestinations* names = nullptr);

// Lists the fields in the catalog's /AcroForm /Fields, creating the form when needed.
[[nodiscard]] std::expected<void, OrganizeError> add_fields_to_acroform(cos::CosDocument& destination,
                                                                        const std::vector<cos::ObjectId>& fields);

// Adds copied optional-content groups to the destination's /OCProperties, on or off as the
// source's default configuration has them.
[[nodiscard]] std::expected<void, OrganizeError> merge_copied_optional_content(
    cos::CosDocument& destination, const cos::CosDocument& source,
    const std::vector<std::pair<cos::ObjectId, cos::ObjectId>>& groups);

// `copy_pages`, then the new objects merged with identical ones already in the document.
[[nodiscard]] std::expected<std::vector<cos::ObjectId>, OrganizeError> import_pages(
    cos::CosDocument& destination, const cos::CosDocument& source, const std::vector<std::uint64_t>& indices,
    std::uint64_t position);

}  // namespace quirelet::organize
