// A text being redacted on the pages that also stands where redaction never reaches: the
// document information, the XMP packet, bookmark titles and attachment names.
#include "quirelet/redact/text_elsewhere.hpp"

#include <gtest/gtest.h>

#include <string>

#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

// Object 1 is the catalog with `catalog_entries`, 2 the pages, 3 the page; `objects` follow
// from number 4 and `trailer` adds to the trailer.
std::string document_with(std::string_view catalog_entries, const std::vector<std::string>& objects,
                          std::string_view trailer = "") {
  // The catalog, page tree and page take numbers 1 to 3 in the order they are added, so the first
  // entry of `objects` becomes 4. The cases below write their references with that in mind.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + std::string(catalog_entries) + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  for (const std::string& body : objects) pdf.add(body);
  return pdf.build("/Root 1 0 R " + std::string(trailer));
}

TEST(TextElsewhereTest, EachPlaceHoldingTheTextIsNamedWithItsCategory) {
  using C = HiddenInfoCategory;
  struct Case {
    const char* name;
    std::string file;
    // Compared as a whole vector, so the order of the places and the absence of repeats matter as
    // well.
    std::vector<TextElsewhere> expected;
  };
  // Upper case here against the lower-case query checks that the packet is searched without regard
  // to case.
  const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><dc:title>A MODERN theme</dc:title></x:xmpmeta>";
  // The hexadecimal keyword is "modern" in UTF-16BE after its byte order mark, so it matches only
  // once decoded. In the attachment case the tree key and /F say notes.txt and only /UF holds the
  // word. In the last case items 5 and 6 point at each other through /Next, so the walk must
  // notice visited items to end, and object 7 holds the word but nothing refers to it, so it must
  // not be reported.
  const Case cases[] = {
      {"the title, in another case",
       document_with("", {"<< /Title (A Modern beamer theme) >>"}, "/Info 4 0 R"),
       {{C::Metadata, "document information"}}},
      {"a UTF-16 keyword",
       document_with("", {"<< /Keywords <FEFF006D006F006400650072006E> >>"}, "/Info 4 0 R"),
       {{C::Metadata, "document information"}}},
      {"the XMP packet",
       document_with("/Metadata 4 0 R", {"<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) +
                                         " >>\nstream\n" + xmp + "\nendstream"}),
       {{C::Metadata, "XMP metadata"}}},
      {"a nested bookmark and an attachment",
       document_with("/Outlines 4 0 R /Names << /EmbeddedFiles << /Names [(notes.txt) 7 0 R] >> >>",
                     {"<< /Type /Outlines /First 5 0 R /Last 5 0 R /Count 2 >>",
                      "<< /Title (Intro) /Parent 4 0 R /First 6 0 R /Last 6 0 R /Count 1 >>",
                      "<< /Title (The modern look) /Parent 5 0 R >>",
                      "<< /Type /Filespec /F (notes.txt) /UF (modern-notes.txt) >>"}),
       {{C::Bookmarks, "bookmarks"}, {C::Attachments, "attachment names"}}},
      {"a bookmark cycle and text elsewhere only",
       document_with("/Outlines 4 0 R",
                     {"<< /Type /Outlines /First 5 0 R >>", "<< /Title (Intro) /Next 6 0 R >>",
                      "<< /Title (Ending) /Next 5 0 R >>", "<< /Title (A modern beamer theme) >>"},
                     "/Info << /Author (Someone) >>"),
       {}},
  };
  for (const Case& c : cases) {
    const cos::CosDocument document = test::load(c.file);
    // One lower-case query serves all the cases, so the differences in case and encoding come from
    // the files alone.
    EXPECT_EQ(find_text_outside_pages(document, "modern"), c.expected) << c.name;
  }
  EXPECT_TRUE(find_text_outside_pages(test::load(cases[0].file), "").empty());
}

}  // namespace
}  // namespace quirelet::redact
