#include <string_view>
#include <variant>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-reader/document.hpp"
#include "quirelet/pdf-reader/pages.hpp"

namespace quirelet::pdf_reader {
namespace {

constexpr std::size_t kInitialPendingRoom = 32;

bool bytes_are(ByteView bytes, std::string_view text) noexcept {
  return base::text_view(bytes) == text;
}

// The type of the dictionary a kid refers to; none for anything that is not a reference to a
// readable, typed dictionary.
std::optional<ByteView> kid_type(const TolerantDocument& document, ObjectId id) {
  const auto dictionary = document.get_dictionary(id);
  if (!dictionary) return std::nullopt;
  const auto type = (*dictionary)->type_name();
  if (!type) return std::nullopt;
  return *type;
}

// What a pending kid adds to the estimate: the Count of a Pages node, 1 for anything else.
std::size_t estimated_pages(const TolerantDocument& document, const TolerantObject& kid) {
  const auto* id = std::get_if<ObjectId>(&kid.value());
  if (id == nullptr) return 1;
  const auto type = kid_type(document, *id);
  if (!type || !bytes_are(*type, "Pages")) return 1;
  const auto count = (*document.get_dictionary(*id))->get_deref("Count", document);
  if (!count) return 0;
  const auto value = (*count)->as_integer();
  if (!value || *value < 0) return 0;
  return static_cast<std::size_t>(*value);
}

std::size_t saturating_add(std::size_t a, std::size_t b) noexcept {
  return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

}  // namespace

PageTreeIter::PageTreeIter(const TolerantDocument& document, std::optional<std::span<const TolerantObject>> kids)
    : document_(&document),
      current_(kids.value_or(std::span<const TolerantObject>())),
      budget_(document.objects.size()) {
  pending_.reserve(kInitialPendingRoom);
}

std::optional<ObjectId> PageTreeIter::next() {
  while (document_ != nullptr) {
    if (current_.empty()) {
      if (pending_.empty()) break;
      current_ = pending_.back();
      pending_.pop_back();
      continue;
    }
    if (budget_ == 0) break;
    --budget_;
    const TolerantObject& kid = current_.front();
    current_ = current_.subspan(1);
    const auto* id = std::get_if<ObjectId>(&kid.value());
    if (id == nullptr) continue;
    const auto type = kid_type(*document_, *id);
    if (!type) continue;
    if (bytes_are(*type, "Pages")) {
      if (pending_.size() >= kMaxPendingKidLists) continue;
      if (!current_.empty()) pending_.push_back(current_);
      current_ = document_->page_kids(*id).value_or(std::span<const TolerantObject>());
      continue;
    }
    if (bytes_are(*type, "Page")) return *id;
  }
  // Ended for good: a later call must not pick the walk up again.
  document_ = nullptr;
  current_ = {};
  pending_.clear();
  return std::nullopt;
}

std::size_t PageTreeIter::remaining_estimate() const {
  if (document_ == nullptr) return 0;
  std::size_t total = 0;
  for (const TolerantObject& kid : current_) total = saturating_add(total, estimated_pages(*document_, kid));
  for (const auto& list : pending_) {
    for (const TolerantObject& kid : list) total = saturating_add(total, estimated_pages(*document_, kid));
  }
  return total;
}

std::expected<const TolerantDictionary*, TolerantError> TolerantDocument::catalog() const {
  const auto root = trailer.get("Root");
  if (!root) return std::unexpected(root.error());
  const auto id = (*root)->as_reference();
  if (!id) return std::unexpected(id.error());
  return get_dictionary(*id);
}

std::optional<std::span<const TolerantObject>> TolerantDocument::page_kids(ObjectId node) const {
  const auto dictionary = get_dictionary(node);
  if (!dictionary) return std::nullopt;
  const auto kids = (*dictionary)->get_deref("Kids", *this);
  if (!kids) return std::nullopt;
  const auto array = (*kids)->as_array();
  if (!array) return std::nullopt;
  return std::span<const TolerantObject>(**array);
}

PageTreeIter TolerantDocument::page_iter() const {
  const auto root = catalog();
  if (!root) return {};
  const auto pages = (*root)->get("Pages");
  if (!pages) return {};
  const auto* id = std::get_if<ObjectId>(&(*pages)->value());
  if (id == nullptr) return {};
  return PageTreeIter(*this, page_kids(*id));
}

PageMap TolerantDocument::get_pages() const {
  PageMap pages;
  PageTreeIter walk = page_iter();
  std::uint32_t number = 0;
  // The budget (one unit per kid, the object count) ends the walk long before numbers run out
  // in practice; the check keeps a freak table from wrapping them.
  while (number < UINT32_MAX) {
    const auto page = walk.next();
    if (!page) break;
    pages.emplace_hint(pages.end(), ++number, *page);
  }
  return pages;
}

}  // namespace quirelet::pdf_reader
