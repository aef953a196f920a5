#pragma once
// Hidden information: what a document carries that a reader of its pages doesn't see, sorted
// into nine categories, counted, and removed by category (sanitizing removes all of them).
// Removed things leave the object graph; the full-rewrite flag makes the next save drop them
// from the file as well.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/redact/redact_error.hpp"

namespace quirelet::redact {

// The order is the order of every report.
enum class HiddenInfoCategory : std::uint8_t {
  Metadata = 0,
  Attachments = 1,
  Comments = 2,
  FormFields = 3,
  HiddenText = 4,
  HiddenLayers = 5,
  Bookmarks = 6,
  LinksActionsScripts = 7,
  PrivateData = 8,
};

inline constexpr std::array<HiddenInfoCategory, 9> kAllHiddenInfoCategories = {
    HiddenInfoCategory::Metadata,   HiddenInfoCategory::Attachments,         HiddenInfoCategory::Comments,
    HiddenInfoCategory::FormFields, HiddenInfoCategory::HiddenText,          HiddenInfoCategory::HiddenLayers,
    HiddenInfoCategory::Bookmarks,  HiddenInfoCategory::LinksActionsScripts, HiddenInfoCategory::PrivateData,
};

// "metadata", "attachments", "comments", "form-fields", "hidden-text", "hidden-layers",
// "bookmarks", "links-actions-scripts", "private-data": the names the tools use.
[[nodiscard]] std::string_view hidden_info_category_id(HiddenInfoCategory category) noexcept;
// "Metadata", "File attachments", ...: the category as people read it.
[[nodiscard]] std::string_view hidden_info_category_label(HiddenInfoCategory category) noexcept;

struct HiddenInfoCount {
  HiddenInfoCategory category = HiddenInfoCategory::Metadata;
  std::uint64_t count = 0;
  friend bool operator==(const HiddenInfoCount&, const HiddenInfoCount&) = default;
};

// Exactly nine counts, one per category in category order.
using HiddenInfoReport = std::vector<HiddenInfoCount>;

// Never fails and never changes the document: what can't be read counts 0.
[[nodiscard]] HiddenInfoReport report_hidden_information(const cos::CosDocument& document);

// The pass over every page that finds (`apply` false) or removes hidden text and the content of
// hidden layers; the number of glyphs, sections and XObjects found or removed.
[[nodiscard]] std::expected<std::uint64_t, RedactError> remove_hidden_content(cos::CosDocument& document,
                                                                              bool hide_text, bool hide_layers,
                                                                              bool apply);

// The optional-content groups that are off in the default configuration; duplicates kept.
[[nodiscard]] std::vector<cos::ObjectId> hidden_layer_ids(const cos::CosDocument& document);

// The catalog's id and a copy of its dictionary, when the trailer's first /Root refers to one.
[[nodiscard]] std::optional<std::pair<cos::ObjectId, cos::CosDictionary>> document_catalog(
    const cos::CosDocument& document);

// A copy of the dictionary the key's value is or refers to (one level), a stream standing for
// its dictionary.
[[nodiscard]] std::optional<cos::CosDictionary> resolve_dictionary_entry(const cos::CosDocument& document,
                                                                         const cos::CosDictionary& dictionary,
                                                                         std::string_view key);

// The id of every Reference item, in order, duplicates kept.
[[nodiscard]] std::vector<cos::ObjectId> collect_reference_ids(std::span<const cos::CosObject> items);

// Leaf pairs of a name tree; nodes below depth 32 are not read. Start with depth 0.
[[nodiscard]] std::uint64_t count_name_tree_entries(const cos::CosDocument& document, const cos::CosDictionary& node,
                                                    std::uint64_t depth);
// Outline items from `first` and its siblings down; each sibling chain stops after 100,000 items
// and nothing below depth 64 is read, which also cuts cycles. Start with depth 0.
[[nodiscard]] std::uint64_t count_outline_items(const cos::CosDocument& document, const cos::CosObject* first,
                                                std::uint64_t depth);

// Removes the requested categories (in order, repeats handled again) in place. The result has
// one entry per requested category that the report taken first counted, with that count.
// NoMarks when that list is empty or there is no catalog.
[[nodiscard]] std::expected<std::vector<HiddenInfoCount>, RedactError> strip_hidden_information(
    cos::CosDocument& document, std::span<const HiddenInfoCategory> categories);

// Every category; a document with nothing hidden succeeds with an empty list.
[[nodiscard]] std::expected<std::vector<HiddenInfoCount>, RedactError> sanitize_document(cos::CosDocument& document);

}  // namespace quirelet::redact
