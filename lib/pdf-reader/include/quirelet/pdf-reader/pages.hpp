#pragma once
// The pages of a loaded document, the resources a page uses and the fonts it can name. The
// queries themselves are members of TolerantDocument; this header holds what they return.
// Everything here borrows from the document and stays valid while it is not modified.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-reader/object.hpp"

namespace quirelet::pdf_reader {

struct TolerantDocument;

// Page number (from 1, in tree order) -> id of the page object.
using PageMap = std::map<std::uint32_t, ObjectId>;
// Byte-wise order of names, a prefix before the longer name.
struct ByteOrder {
  bool operator()(const Bytes& a, const Bytes& b) const noexcept {
    const std::size_t common = std::min(a.size(), b.size());
    if (common != 0) {
      if (const int order = std::memcmp(a.data(), b.data(), common); order != 0) return order < 0;
    }
    return a.size() < b.size();
  }
};
// Font resource name (without the slash) -> font dictionary, in byte-wise name order.
using FontMap = std::map<Bytes, const TolerantDictionary*, ByteOrder>;

// The page's own Resources when written inline, and the ids of the Resources references of
// the page and then of each ancestor, nearest first.
struct PageResources {
  const TolerantDictionary* inline_resources = nullptr;
  std::vector<ObjectId> referenced;
};

// Pending kid lists a walk keeps at most; a Pages node met with this many pending is skipped
// with its whole subtree, so a hostile tree cannot grow the stack without bound.
inline constexpr std::size_t kMaxPendingKidLists = 256;
// Ancestors the inherited-resources walk visits before it gives up with RecursionLimit.
inline constexpr std::size_t kMaxPageAncestors = 100;

// One walk over the page tree, depth first in Kids order. Never fails: damaged branches are
// skipped. Each kid taken costs one unit of a budget equal to the number of objects in the
// document, so a cyclic tree ends. Once `next` has returned the end it keeps returning it.
class PageTreeIter {
 public:
  // An empty walk.
  PageTreeIter() = default;
  PageTreeIter(const TolerantDocument& document, std::optional<std::span<const TolerantObject>> kids);

  // The id of the next page, or none at the end.
  [[nodiscard]] std::optional<ObjectId> next();
  // Pages still to come by the Count entries of pending Pages nodes; a hint only (the Counts
  // come from the file and may be anything).
  [[nodiscard]] std::size_t remaining_estimate() const;

 private:
  const TolerantDocument* document_ = nullptr;
  std::span<const TolerantObject> current_;
  std::vector<std::span<const TolerantObject>> pending_;
  std::size_t budget_ = 0;
};

}  // namespace quirelet::pdf_reader
