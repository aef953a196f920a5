/*
 * Builds small documents in memory and reads them back through the page list, so tests can compare
 * page order as plain numbers. new_document stamps each page with its index, and tags returns
 * those stamps in the current order: after moving page 2 of three to the front it gives 2, 0, 1.
 * Changes to objects go through set_entry, which copies a dictionary, edits the copy and stores it
 * again. The helpers for saving and loading record a test failure and return a usable fallback, so
 * the calling test carries on.
 */
#pragma once
// Documents for the page-organisation tests: new documents whose pages are told apart by a
// /QZTag, saving and reading back, and quick access to objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize::test {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

inline CosObject name(std::string_view n) {
  return CosObject::new_name(n);
}

// A new document with `count` pages of 612 by 792 points under one root; page i has /QZTag i.
inline CosDocument new_document(int count) {
  CosDocument doc = CosDocument::create();
  CosArray kids;
  for (int i = 0; i < count; ++i) {
    CosDictionary page;
    page.set("Type", name("Page"));
    // The pages point to object 1 before it holds the page tree root; replace_object below puts it
    // there, under the same number.
    page.set("Parent", CosObject(ObjectId{1, 0}));
    page.set("MediaBox", CosObject(CosArray{CosObject(0), CosObject(0), CosObject(612), CosObject(792)}));
    page.set("Resources", CosObject(CosDictionary{}));
    page.set("QZTag", CosObject(i));
    kids.emplace_back(ObjectId{doc.add_object(std::move(page)), 0});
  }
  CosDictionary pages;
  pages.set("Type", name("Pages"));
  pages.set("Kids", CosObject(std::move(kids)));
  pages.set("Count", CosObject(count));
  doc.replace_object(1, CosObject(std::move(pages)));
  return doc;
}

// Returns a copy, so changing it does not touch the document. An object without a dictionary
// yields an empty one.
inline CosDictionary dict_of(const CosDocument& doc, ObjectId id) {
  const auto object = doc.get_object(id.number);
  return object->dictionary_of() != nullptr ? *object->dictionary_of() : CosDictionary{};
}

inline CosDictionary catalog_of(const CosDocument& doc) {
  return dict_of(doc, *doc.root_id());
}

inline ObjectId add(CosDocument& doc, CosDictionary dict) {
  return {doc.add_object(std::move(dict)), 0};
}

inline void set_entry(CosDocument& doc, ObjectId id, std::string key, CosObject value) {
  CosDictionary dict = dict_of(doc, id);
  dict.set(std::move(key), std::move(value));
  doc.replace_object(id.number, CosObject(std::move(dict)));
}

// The /QZTag of every page in order (-1 for a page without one).
inline std::vector<std::int64_t> tags(const CosDocument& doc) {
  std::vector<std::int64_t> out;
  const auto pages = collect_page_nodes(doc);
  // An unreadable page tree gives an empty list, which differs from a page without a tag, shown as
  // -1.
  if (!pages) return out;
  for (const PageNode& page : *pages) out.push_back(dict_of(doc, page.id).get_integer("QZTag").value_or(-1));
  return out;
}

// Gives a default ObjectId when the index is past the end or the pages cannot be read.
inline ObjectId page_id(const CosDocument& doc, std::size_t index) {
  const auto pages = collect_page_nodes(doc);
  return pages && index < pages->size() ? (*pages)[index].id : ObjectId{};
}

inline std::vector<std::uint8_t> save_bytes(const CosDocument& doc) {
  auto saved = cos::save_document(doc, cos::SaveOptions{});
  EXPECT_TRUE(saved.has_value());
  return saved ? *saved : std::vector<std::uint8_t>{};
}

inline CosDocument reload(const std::vector<std::uint8_t>& bytes) {
  auto loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(loaded.has_value());
  return loaded ? std::move(*loaded) : CosDocument::create();
}

}  // namespace quirelet::organize::test
