// Links read from arbitrary link dictionaries, and web addresses found in arbitrary text. The
// bytes are read as one PDF object; a dictionary becomes the only annotation of a one-page
// document, is listed, changed and deleted. The same bytes, read as UTF-8, go through the
// address finder, whose matches must stay in range, in order and apart.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/annot/links.hpp"
#include "quirelet/annot/web_links.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"

namespace {

using namespace quirelet;

void check_addresses(std::span<const std::uint8_t> bytes) {
  std::vector<char32_t> text;
  std::size_t pos = 0;
  while (pos < bytes.size()) text.push_back(base::next_code_point(bytes, pos));
  std::uint64_t after = 0;
  for (const annot::WebAddressMatch& match : annot::find_web_addresses(text)) {
    if (match.start < after || match.end <= match.start || match.end > text.size()) __builtin_trap();
    if (match.address.size() < 7) __builtin_trap();
    after = match.end;
  }
}

cos::CosDocument one_page_with(const cos::CosDictionary& link) {
  cos::CosDocument doc = cos::CosDocument::create();
  const std::uint32_t annotation = doc.add_object(link);
  cos::CosDictionary page;
  page.set("Type", cos::CosObject::new_name("Page"));
  page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
  page.set("Annots", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{annotation, 0}), cos::CosObject(link)}));
  const std::uint32_t page_number = doc.add_object(std::move(page));
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{page_number, 0})}));
  pages.set("Count", cos::CosObject(1));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  check_addresses(bytes);
  cos::CosCursor cursor(bytes);
  auto parsed = cos::parse_object(cursor);
  if (!parsed || parsed->as_dictionary() == nullptr) return 0;
  cos::CosDocument doc = one_page_with(*parsed->as_dictionary());
  const std::vector<annot::LinkInfo> links = annot::list_links(doc);
  for (const annot::LinkInfo& link : links) {
    if (link.rect[0] > link.rect[2] || link.rect[1] > link.rect[3]) __builtin_trap();
  }
  if (links.empty()) return 0;
  const annot::LinkInfo& first = links.front();
  (void)annot::set_link_properties(doc, 0, first.index, annot::LinkRect{0, 0, 50, 50}, annot::LinkTarget::Page{0},
                                   first.style);
  if (annot::list_links(doc).size() != links.size()) __builtin_trap();
  (void)annot::delete_link(doc, 0, first.index);
  const auto removed = annot::remove_all_links(doc);
  if (removed && !annot::list_links(doc).empty()) __builtin_trap();
  return 0;
}
