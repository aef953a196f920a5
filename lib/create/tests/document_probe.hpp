/*
 * Lets tests look inside a built document by following its references from the catalog to the page
 * tree, and from a page to its content stream. Lookups start at object_dict, which returns a copy
 * and gives an empty dictionary for an object without one. The catalog, /Pages and /Contents
 * references are followed without a check, so the document under test must have them.
 */
#pragma once
// Reading back what a builder stored: pages in tree order, their content and objects by number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"

namespace quirelet::create::probe {

inline cos::CosDictionary object_dict(const cos::CosDocument& doc, std::uint32_t number) {
  const cos::ObjectRef object = doc.get_object(number);
  const cos::CosDictionary* dict = object->dictionary_of();
  return dict != nullptr ? *dict : cos::CosDictionary{};
}

inline cos::CosDictionary pages_node(const cos::CosDocument& doc) {
  const cos::CosDictionary catalog = object_dict(doc, doc.root_id()->number);
  return object_dict(doc, catalog.get_reference("Pages")->number);
}

inline std::vector<cos::ObjectId> page_ids(const cos::CosDocument& doc) {
  std::vector<cos::ObjectId> ids;
  const cos::CosDictionary node = pages_node(doc);
  // Kids are listed as they stand, without descending into nested page tree nodes; a missing array
  // gives an empty list.
  if (const cos::CosObject* kids = node.get("Kids"); kids != nullptr && kids->as_array() != nullptr) {
    for (const cos::CosObject& kid : *kids->as_array()) ids.push_back(*kid.as_reference());
  }
  return ids;
}

// The decoded bytes of the stream object `number`, as text.
inline std::string stream_text(const cos::CosDocument& doc, std::uint32_t number) {
  const cos::ObjectRef object = doc.get_object(number);
  if (object->as_stream() == nullptr) return "<not a stream>";
  const auto bytes = object->as_stream()->decode(1 << 28);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<undecodable>";
}

inline std::string page_content(const cos::CosDocument& doc, cos::ObjectId page) {
  return stream_text(doc, object_dict(doc, page.number).get_reference("Contents")->number);
}

inline std::vector<double> numbers(const cos::CosObject* array) {
  std::vector<double> out;
  if (array == nullptr || array->as_array() == nullptr) return out;
  // An item that isn't a number becomes -1, so the others keep their positions.
  for (const cos::CosObject& item : *array->as_array()) out.push_back(item.as_number().value_or(-1));
  return out;
}

inline std::vector<std::uint8_t> saved(const cos::CosDocument& doc) {
  auto bytes = cos::save_document(doc, cos::SaveOptions{});
  // EXPECT is used because ASSERT can't return from a function with a result.
  EXPECT_TRUE(bytes.has_value());
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

}  // namespace quirelet::create::probe
