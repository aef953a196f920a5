#pragma once
// Documents for the edit tests: new documents with blank pages whose content lists are written
// and read as short layouts ("BG W C W HF"), and the decoded text of a page's marked streams.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::edit::test {

// A new document with `count` pages of the given size, each drawing "0 0 m" in a stream of
// its own under /Contents.
inline cos::CosDocument new_document(int count = 1, int rotate = 0, double width = 612, double height = 792) {
  cos::CosDocument doc = cos::CosDocument::create();
  cos::CosArray kids;
  for (int i = 0; i < count; ++i) {
    const std::string data = "0 0 m\n";
    const std::uint32_t content =
        doc.add_object(cos::CosObject(cos::CosStream::make({}, cos::Bytes(data.begin(), data.end()))));
    cos::CosDictionary page;
    page.set("Type", cos::CosObject::new_name("Page"));
    page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
    page.set("MediaBox", cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(width),
                                                      cos::CosObject(height)}));
    if (rotate != 0) page.set("Rotate", cos::CosObject(rotate));
    page.set("Contents", cos::CosObject(cos::ObjectId{content, 0}));
    kids.emplace_back(cos::ObjectId{doc.add_object(std::move(page)), 0});
  }
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(std::move(kids)));
  pages.set("Count", cos::CosObject(count));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  return doc;
}

inline std::string short_mark(const std::optional<std::string>& mark) {
  if (!mark) return "C";
  if (*mark == "Wrap") return "W";
  if (*mark == "HeaderFooter") return "HF";
  if (*mark == "Watermark") return "WM";
  if (*mark == "Background") return "BG";
  if (*mark == "Added") return "A";
  return *mark;
}

inline cos::ObjectId page_id(const cos::CosDocument& doc, std::size_t index) {
  return pagetree::flatten_page_tree(doc).at(index).id;
}

// The page's /Contents entries as short marks separated by spaces.
inline std::string layout(cos::CosDocument& doc, std::size_t index) {
  const auto list = page_content_refs(doc, page_id(doc, index));
  std::string out;
  for (const auto& entry : *list) out += (out.empty() ? "" : " ") + short_mark(read_stream_mark(doc, entry));
  return out;
}

// Gives the page a content list made of streams marked as the layout says ("C" unmarked).
inline void set_layout(cos::CosDocument& doc, std::size_t index, const std::string& text) {
  std::istringstream words(text);
  cos::CosArray list;
  for (std::string word; words >> word;) {
    const std::string mark = word == "W"    ? "Wrap"
                             : word == "HF" ? "HeaderFooter"
                             : word == "WM" ? "Watermark"
                             : word == "BG" ? "Background"
                             : word == "A"  ? "Added"
                                            : word;
    cos::CosDictionary dict = word == "C" ? cos::CosDictionary{} : stamp_mark_dictionary(mark);
    list.emplace_back(cos::ObjectId{doc.add_object(cos::CosDictionary{}), 0});
    doc.replace_object(list.back().as_reference()->number, cos::CosObject(cos::CosStream::make(std::move(dict), {})));
  }
  const cos::ObjectId id = page_id(doc, index);
  cos::CosObject page = doc.get_object(id.number)->clone();
  page.as_dictionary()->set("Contents", cos::CosObject(std::move(list)));
  doc.replace_object(id.number, std::move(page));
}

// The decoded data of every stream of the page with the mark, joined.
inline std::string marked_text(const cos::CosDocument& doc, std::size_t index, std::string_view mark) {
  const cos::ObjectRef page = doc.get_object(page_id(doc, index).number);
  std::string out;
  const cos::CosObject* contents = page->dictionary_of()->get("Contents");
  if (contents == nullptr || contents->as_array() == nullptr) return out;
  for (const auto& entry : *contents->as_array()) {
    if (read_stream_mark(doc, entry) != std::optional<std::string>(mark)) continue;
    const cos::ObjectRef stream = doc.resolve(entry);
    const auto bytes = stream->as_stream()->decode(1 << 30);
    if (bytes) out.append(bytes->begin(), bytes->end());
  }
  return out;
}

}  // namespace quirelet::edit::test
