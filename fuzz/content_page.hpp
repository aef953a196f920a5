// A one-page document whose content stream is the fuzz input; the stream also serves as a form
// XObject "Fm" of the page's resources and appears twice in its Contents, so nesting, recursion
// and joined content parts are all reached.
#pragma once

#include <cstdint>
#include <span>

#include "quirelet/cos/document.hpp"

namespace quirelet::fuzz {

inline cos::CosDocument page_drawing(std::span<const std::uint8_t> content) {
  cos::CosDocument doc = cos::CosDocument::create();
  cos::CosDictionary form;
  form.set("Type", cos::CosObject::new_name("XObject"));
  form.set("Subtype", cos::CosObject::new_name("Form"));
  const std::uint32_t stream_number = doc.next_number();
  cos::CosDictionary xobjects;
  xobjects.set("Fm", cos::CosObject(cos::ObjectId{stream_number, 0}));
  cos::CosDictionary resources;
  resources.set("XObject", cos::CosObject(std::move(xobjects)));
  form.set("Resources", cos::CosObject(resources));
  doc.add_object(cos::CosObject(cos::CosStream::make(std::move(form), {content.begin(), content.end()})));
  cos::CosDictionary page;
  page.set("Type", cos::CosObject::new_name("Page"));
  page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
  page.set("Resources", cos::CosObject(std::move(resources)));
  page.set("Contents", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{stream_number, 0}),
                                                    cos::CosObject(cos::ObjectId{stream_number, 0})}));
  const std::uint32_t page_number = doc.add_object(std::move(page));
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{page_number, 0})}));
  pages.set("Count", cos::CosObject(1));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  return doc;
}

}  // namespace quirelet::fuzz
