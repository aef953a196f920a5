#pragma once
// Documents for the accessibility tests, written as PDF text: one page whose content, resources
// and extra entries the test gives, and a structure tree whose elements follow the fixed objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::a11y::test {

// Object numbers of the fixed part of `tagged_pdf`.
inline constexpr int kCatalog = 1;
inline constexpr int kPages = 2;
inline constexpr int kPage = 3;
inline constexpr int kContent = 4;
inline constexpr int kTreeRoot = 5;
// The first element given; element i is object kFirstElement + i.
inline constexpr int kFirstElement = 6;

inline std::string ref(int number) {
  return std::to_string(number) + " 0 R";
}
inline std::string element_ref(int index) {
  return ref(kFirstElement + index);
}

struct TaggedFixture {
  // Bodies of the objects after the fixed ones, numbered from kFirstElement; a body starting
  // with "stream:" becomes a stream object.
  std::vector<std::string> objects;
  // The structure tree root's K; by default the first object.
  std::string root_kids = element_ref(0);
  std::string root_extra;
  std::string catalog_extra = "/MarkInfo << /Marked true >> /Lang (en)";
  std::string page_extra;
  std::string contents = ref(kContent);
  std::string resources = "<< >>";
  std::string content;
  bool tagged = true;
  std::string trailer_extra;
};

inline std::string tagged_pdf(const TaggedFixture& fixture) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + (fixture.tagged ? "/StructTreeRoot " + ref(kTreeRoot) + " " : "") +
          fixture.catalog_extra + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + fixture.contents + " /Resources " +
          fixture.resources + " " + fixture.page_extra + " >>");
  pdf.add_stream("", fixture.content);
  pdf.add("<< /Type /StructTreeRoot /K " + fixture.root_kids + " " + fixture.root_extra + " >>");
  for (const std::string& body : fixture.objects) {
    if (!body.starts_with("stream:")) {
      pdf.add(body);
      continue;
    }
    // "stream:{dictionary entries}|{data}", or "stream:{data}" with an empty dictionary.
    const std::string rest = body.substr(7);
    const std::size_t bar = rest.find('|');
    if (bar == std::string::npos)
      pdf.add_stream("", rest);
    else
      pdf.add_stream(rest.substr(0, bar), rest.substr(bar + 1));
  }
  return pdf.build("/Root 1 0 R " + fixture.trailer_extra);
}

inline cos::CosDocument load_pdf(const std::string& text) {
  auto doc =
      cos::load_document(base::SharedBytes(testing::byte_vector(text)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(doc.has_value());
  return doc ? std::move(*doc) : cos::CosDocument::create();
}

inline cos::CosDocument load_tagged(const TaggedFixture& fixture) {
  return load_pdf(tagged_pdf(fixture));
}

}  // namespace quirelet::a11y::test
