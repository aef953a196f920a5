// Blank documents and the page and information writes every new document is made of.
#include "quirelet/create/new_document.hpp"

#include <cmath>
#include <limits>
#include <memory>

#include "object_store.hpp"

namespace quirelet::create {
namespace {

constexpr double kMinSide = 3;
constexpr double kMaxSide = 14400;
constexpr std::uint64_t kMaxPages = 10000;

// Both limits are included, and NaN or infinity is refused.
bool usable_side(double side) {
  return std::isfinite(side) && side >= kMinSide && side <= kMaxSide;
}

// The root page-tree node named by the catalog.
std::optional<cos::ObjectId> pages_root(const cos::CosDocument& document) {
  const auto root = document.trailer().get_reference("Root");
  if (!root) return std::nullopt;
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* dict = catalog ? catalog->dictionary_of() : nullptr;
  if (dict == nullptr) return std::nullopt;
  return dict->get_reference("Pages");
}

}  // namespace

// Stores the content stream, then the page, then links the page into the root node, since each
// object needs the number of the one before it. The sides are written as given; range checks are
// the caller's task, as in new_blank_document.
std::expected<cos::ObjectId, OpenError> append_page(cos::CosDocument& document, double width, double height,
                                                    cos::CosDictionary resources,
                                                    std::optional<std::vector<std::uint8_t>> content) {
  const auto parent = pages_root(document);
  if (!parent) return std::unexpected(OpenError{{}, "the new document has no page tree"});
  cos::CosDictionary page;
  page.set("Type", cos::CosObject::new_name("Page"));
  page.set("Parent", *parent);
  page.set("MediaBox",
           cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(width), cos::CosObject(height)});
  page.set("Resources", std::move(resources));
  // Without content the page gets no Contents entry, which PDF reads as a blank page.
  if (content) {
    const std::uint32_t stream = detail::add_object(document, cos::CosStream::new_flate({}, *content));
    page.set("Contents", cos::ObjectId{stream, 0});
  }
  const std::uint32_t number = detail::add_object(document, std::move(page));

  // The stored node is edited as a copy and written back under the same number, so the Parent
  // references of earlier pages stay valid.
  cos::CosObject node = document.get_object(parent->number)->clone();
  cos::CosDictionary* dict = node.as_dictionary();
  if (dict == nullptr && node.as_stream() != nullptr) dict = &node.as_stream()->dict;
  if (dict == nullptr) return cos::ObjectId{number, 0};
  cos::CosArray kids;
  if (cos::CosObject* old = dict->get_mut("Kids"); old != nullptr && old->as_array() != nullptr) {
    kids = std::move(*old->as_array());
  }
  kids.emplace_back(cos::ObjectId{number, 0});
  // Pages hang directly under the root with no nodes between, so the number of kids equals the
  // number of pages. It has to be read before kids is moved into the dictionary on the next line.
  dict->set("Count", cos::CosObject(static_cast<std::int64_t>(kids.size())));
  dict->set("Kids", std::move(kids));
  document.set_object(*parent, std::move(node));
  return cos::ObjectId{number, 0};
}

// Checks everything before creating the document. Sides from 3 to 14400 points and 1 to 10000
// pages are accepted, both ends included; zero pages is an error, not an empty document.
std::expected<cos::CosDocument, OpenError> new_blank_document(double width, double height, std::uint64_t page_count) {
  if (!usable_side(width) || !usable_side(height) || page_count == 0 || page_count > kMaxPages) {
    return std::unexpected(OpenError{{}, "invalid page size or count"});
  }
  cos::CosDocument document = cos::CosDocument::create();
  for (std::uint64_t i = 0; i < page_count; ++i) {
    if (auto added = append_page(document, width, height, {}, std::nullopt); !added) {
      return std::unexpected(added.error());
    }
  }
  return document;
}

// Adds a new information object on each call and points the trailer's Info at it, so it is meant
// to be called once per document. The builders call it last, after all pages are in place.
void set_document_info(cos::CosDocument& document, std::string_view title) {
  cos::CosDictionary info;
  info.set("Title", cos::CosString::from_text(title));
  info.set("Producer", cos::CosString::from_text("Vellumor"));
  const std::uint32_t number = detail::add_object(document, std::move(info));
  document.set_trailer_entry("Info", cos::ObjectId{number, 0});
}

}  // namespace quirelet::create
