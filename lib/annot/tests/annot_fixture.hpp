#pragma once
// Documents for the comment tests: new documents with blank pages, saving and reading back,
// and the decoded content of a comment's normal appearance.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::annot::test {

// A new document with `count` blank pages of 612 by 792 points, each with `rotate`.
inline cos::CosDocument new_document(int count = 1, int rotate = 0, double width = 612, double height = 792) {
  cos::CosDocument doc = cos::CosDocument::create();
  cos::CosArray kids;
  for (int i = 0; i < count; ++i) {
    cos::CosDictionary page;
    page.set("Type", cos::CosObject::new_name("Page"));
    page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
    page.set("MediaBox", cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(width),
                                                      cos::CosObject(height)}));
    if (rotate != 0) page.set("Rotate", cos::CosObject(rotate));
    page.set("Resources", cos::CosObject(cos::CosDictionary{}));
    kids.emplace_back(cos::ObjectId{doc.add_object(std::move(page)), 0});
  }
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(std::move(kids)));
  pages.set("Count", cos::CosObject(count));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  return doc;
}

inline std::vector<std::uint8_t> save_bytes(const cos::CosDocument& doc) {
  auto saved = cos::save(doc, cos::SaveOptions{});
  EXPECT_TRUE(saved.has_value());
  return saved ? *saved : std::vector<std::uint8_t>{};
}

inline cos::CosDocument reload(const std::vector<std::uint8_t>& bytes) {
  auto loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(loaded.has_value());
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

// The annotation dictionary at (page, index), resolved; empty when there is none.
inline cos::CosDictionary annotation(const cos::CosDocument& doc, std::size_t page, std::size_t index) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages || page >= pages->size()) return {};
  const auto annots = read_page_annots(doc, (*pages)[page]);
  if (index >= annots.size()) return {};
  const auto object = doc.resolve(annots[index]);
  return object->dictionary_of() != nullptr ? *object->dictionary_of() : cos::CosDictionary{};
}

inline std::string stream_text(const cos::CosObject& stream) {
  if (stream.as_stream() == nullptr) return {};
  const auto decoded = stream.as_stream()->decode(1 << 24);
  return decoded ? std::string(decoded->begin(), decoded->end()) : std::string{};
}

// The decoded content of the annotation's /AP /N stream.
inline std::string appearance_text(const cos::CosDocument& doc, const cos::CosDictionary& annot) {
  const cos::CosObject* ap = annot.get("AP");
  if (ap == nullptr) return {};
  const auto ap_object = doc.resolve(*ap);
  if (ap_object->dictionary_of() == nullptr) return {};
  const cos::CosObject* normal = ap_object->dictionary_of()->get("N");
  if (normal == nullptr) return {};
  return stream_text(*doc.resolve(*normal));
}

// A one-page document (page 3 0 R) whose /Annots is `annots` written in PDF syntax, and whose
// objects 4, 5, ... are `bodies`.
inline cos::CosDocument document_with(std::string_view annots, const std::vector<std::string>& bodies) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + std::string(annots) + " >>");
  for (const auto& body : bodies) pdf.add(body);
  const std::string file = pdf.build("/Root 1 0 R");
  return reload(std::vector<std::uint8_t>(file.begin(), file.end()));
}

// A dictionary written in PDF syntax.
inline cos::CosDictionary parse_dict(std::string_view text) {
  cos::CosCursor cursor(base::byte_view(text));
  auto parsed = cos::parse_object(cursor);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed && parsed->as_dictionary() != nullptr ? *parsed->as_dictionary() : cos::CosDictionary{};
}

// The decoded content of the appearance generated for a dictionary written in PDF syntax;
// "none" when no appearance comes back.
inline std::string generated_text(std::string_view dict_text) {
  const auto stream = generate_appearance(parse_dict(dict_text));
  return stream ? stream_text(*stream) : std::string("none");
}

inline std::vector<double> numbers_of(const cos::CosObject* value) {
  std::vector<double> out;
  if (value == nullptr || value->as_array() == nullptr) return out;
  for (const auto& item : *value->as_array())
    if (const auto n = item.as_number()) out.push_back(*n);
  return out;
}

}  // namespace quirelet::annot::test
