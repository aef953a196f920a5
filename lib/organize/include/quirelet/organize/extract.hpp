#pragma once
// Writing chosen pages as a new document (extraction, each part of a split), and which names of
// their XObject dictionaries the copied content really draws.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/destinations.hpp"
#include "quirelet/organize/document_level.hpp"
#include "quirelet/organize/organize_error.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

// Which XObject dictionary: level 0 is the indirect object `id` itself; level n lies n direct
// steps below the object `id`.
struct XObjectDictKey {
  std::uint32_t level = 0;
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  friend bool operator==(const XObjectDictKey&, const XObjectDictKey&) = default;
};

struct XObjectDictKeyHash {
  [[nodiscard]] std::size_t operator()(const XObjectDictKey& key) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{key.level} << 48) ^ (std::uint64_t{key.number} << 16) ^
                                      key.generation);
  }
};

struct XObjectUsage {
  explicit XObjectUsage(const cos::CosDocument& document) : document(document) {}
  const cos::CosDocument& document;
  std::unordered_map<XObjectDictKey, std::set<std::string, std::less<>>, XObjectDictKeyHash> used;
  std::unordered_set<XObjectDictKey, XObjectDictKeyHash> keep_all;
};

// A copy of the resources' /XObject dictionary with its identity, or none.
[[nodiscard]] std::optional<std::pair<cos::CosDictionary, XObjectDictKey>> xobject_dictionary(
    const cos::CosDocument& doc, const cos::CosDictionary& resources, XObjectDictKey owner);

// Records the names drawn with Do by `content` (and by the forms it draws) against their
// XObject dictionaries. A form finds a name its own resources lack in those of what drew it, out
// to the page's, and the name is recorded there. Type3 fonts without resources, undecodable forms
// and nesting past eight forms mark the dictionaries in reach to be kept whole.
void collect_used_xobjects(XObjectUsage& usage, std::span<const std::uint8_t> content,
                           const cos::CosDictionary& resources, XObjectDictKey owner, std::uint8_t depth);
void keep_all_xobjects(XObjectUsage& usage, const cos::CosDictionary& resources, XObjectDictKey owner);

// What every subset of one source reads from it, read once so that cutting a long document
// into many parts does not walk its page tree and its catalog again for each part. Borrows the
// source, which must outlive it.
struct SubsetSource {
  const cos::CosDocument* document = nullptr;
  std::vector<PageNode> pages;
  DocumentLevelData document_level;
  // The four information entries a subset carries, trimmed; none for an absent or blank one.
  std::vector<std::pair<std::string_view, std::optional<std::string>>> info;
  // The named destinations the copied links are mapped through.
  std::shared_ptr<const NamedDestinations> names;
};
[[nodiscard]] std::expected<SubsetSource, OrganizeError> read_subset_source(const cos::CosDocument& source);

// A new document holding the pages at `indices` in that order (repeats allowed), four information
// entries and the PDF/X identity, without the XObjects only the pages left behind draw.
[[nodiscard]] std::expected<cos::CosDocument, OrganizeError> write_page_subset(
    const cos::CosDocument& source, const std::vector<std::uint64_t>& indices);
[[nodiscard]] std::expected<cos::CosDocument, OrganizeError> write_page_subset(
    const SubsetSource& source, const std::vector<std::uint64_t>& indices);

struct EveryN {
  std::uint64_t count = 1;
};
struct AtPages {
  std::vector<std::uint64_t> pages;
};
using SplitRequest = std::variant<EveryN, AtPages>;

// Half-open page ranges (start, end), ascending, covering 0..count; never empty ranges.
[[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint64_t>> plan_split_points(std::uint64_t count,
                                                                                     const SplitRequest& request);

}  // namespace quirelet::organize
