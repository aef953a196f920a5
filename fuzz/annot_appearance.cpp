// Appearances drawn from arbitrary annotation dictionaries. The bytes are read as one PDF
// object; a dictionary goes through the appearance generator, and as the only comment of a
// one-page document through the comment list and the appearance refresh.
// Whatever comes back must be a form whose content reads back as operations.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/annot/style.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"

namespace {

using namespace quirelet;

void check_stream(const cos::CosObject& stream) {
  const cos::CosStream* form = stream.as_stream();
  if (form == nullptr || !form->dict.contains("BBox")) __builtin_trap();
  const auto content = form->decode(1ULL << 28);
  if (!content) __builtin_trap();
  // Huge clouds and squiggles are legitimate; reading them back is left to smaller inputs so a
  // run stays quick.
  if (content->size() < (1U << 20)) (void)content::parse_content(*content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cos::CosCursor cursor(std::span<const std::uint8_t>(data, size));
  auto parsed = cos::parse_object(cursor);
  if (!parsed || parsed->as_dictionary() == nullptr) return 0;
  const cos::CosDictionary& dict = *parsed->as_dictionary();
  if (const auto stream = annot::generate_appearance(dict)) check_stream(*stream);
  (void)annot::read_line_endings(dict);

  cos::CosDocument doc = cos::CosDocument::create();
  const std::uint32_t annotation = doc.add_object(dict);
  cos::CosDictionary page;
  page.set("Type", cos::CosObject::new_name("Page"));
  page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
  page.set("Annots", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{annotation, 0})}));
  const std::uint32_t page_number = doc.add_object(std::move(page));
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{page_number, 0})}));
  pages.set("Count", cos::CosObject(1));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  (void)annot::collect_comment_summaries(doc);
  if (annot::regenerate_annotation_appearance(doc, {annotation, 0})) {
    const auto* stored = doc.get_object(annotation)->dictionary_of();
    if (stored == nullptr || !stored->contains("AP")) __builtin_trap();
  }
  return 0;
}
