// The inspection entry: page geometry, passwords, the fallback to the tolerant reader and the
// fatal failures.
#include <gtest/gtest.h>

#include "inspection_fixture.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::render {
namespace {

using test::build_document;
using test::DocumentSpec;

// An absent password reaches inspect_document as an empty optional, while "" arrives as a password
// of length zero. The encryption test relies on that difference to tell a file that asks for a
// password from one that refuses the password given.
std::expected<DocumentInspection, InspectError> inspect_bytes(const std::string& pdf,
                                                              std::optional<std::string_view> password = {}) {
  std::optional<std::span<const std::uint8_t>> password_bytes;
  if (password) password_bytes = testing::bytes(*password);
  return inspect_document(base::SharedBytes(testing::byte_vector(pdf)), password_bytes);
}

// A stream's dictionary counts as a dictionary: document information stored as a stream is read.
TEST(InspectDocument, InformationStoredAsAStreamIsRead) {
  DocumentSpec spec;
  // The builder numbers the first page object 3 and the extra objects follow the pages, so with
  // one page the first extra object is 4, which is what /Info points to. Adding a page here would
  // shift that number.
  spec.pages = {""};
  spec.objects = {"<< /Title (Stream title) /Author (Ann) /Length 2 >>\nstream\nxx\nendstream"};
  spec.trailer = "/Info 4 0 R";
  const auto inspection = inspect_bytes(build_document(spec));
  ASSERT_TRUE(inspection.has_value()) << inspection.error().describe();
  EXPECT_EQ(inspection->title, "Stream title");
  EXPECT_EQ(inspection->author, "Ann");
}

TEST(InspectDocument, ReadsVersionInformationAndPageGeometry) {
  DocumentSpec spec;
  // The pages differ in one respect each, matched by position in `want`. A media box of zero width
  // is replaced by A4, and sides of 0.5 are raised to 1. The crop box gives 300 - 10 = 290 by 400
  // - 20 = 380. A rotation of -270 is normalised to 90 and swaps 100 x 200 to 200 x 100.
  spec.pages = {"",           "/MediaBox [0 0 0 792]",    "/MediaBox [0 0 0.5 0.5]",
                "/Rotate 90", "/CropBox [10 20 300 400]", "/Rotate -270 /MediaBox [0 0 100 200]"};
  // One value of each kind: a string that is trimmed, a name taken as text, a number that yields
  // no value at all, and a hex string whose FEFF mark makes 0050 the UTF-16 letter P.
  spec.objects = {"<< /Title (  A title ) /Author /Named /Subject 7 /Producer <FEFF0050> >>"};
  // Six pages take objects 3 to 8, so the information dictionary is object 9.
  spec.trailer = "/Info 9 0 R";
  const auto inspection = inspect_bytes(build_document(spec));
  ASSERT_TRUE(inspection.has_value()) << inspection.error().describe();
  EXPECT_EQ(inspection->pdf_version, "1.7");
  EXPECT_EQ(inspection->title, "A title");
  EXPECT_EQ(inspection->author, "Named");
  EXPECT_EQ(inspection->subject, std::nullopt);
  EXPECT_EQ(inspection->producer, "P");
  EXPECT_EQ(inspection->file_size, build_document(spec).size());
  ASSERT_EQ(inspection->pages.size(), 6u);
  const struct {
    float width, height;
    std::uint16_t rotation;
  } want[] = {{612, 792, 0}, {595.2756F, 841.8898F, 0}, {1, 1, 0}, {792, 612, 90}, {290, 380, 0}, {200, 100, 90}};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(inspection->pages[i].label, std::to_string(i + 1));
    EXPECT_FLOAT_EQ(inspection->pages[i].width, want[i].width);
    EXPECT_FLOAT_EQ(inspection->pages[i].height, want[i].height);
    EXPECT_EQ(inspection->pages[i].rotation, want[i].rotation);
  }
  // The box keeps its corners in page space, where width and height above hold only the
  // differences.
  EXPECT_EQ(inspection->pages[4].page_box, (Rect4{10, 20, 300, 400}));
  EXPECT_TRUE(inspection->warnings.empty());
}

TEST(InspectDocument, RefusesFilesWithoutPages) {
  // The object structure is complete and only /Kids is empty, so the refusal is about the missing
  // pages and not about syntax.
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const auto inspection = inspect_bytes(builder.build("/Root 1 0 R"));
  ASSERT_FALSE(inspection.has_value());
  EXPECT_EQ(inspection.error().kind, InspectErrorKind::Unreadable);
  EXPECT_EQ(inspection.error().describe(), "the file is not a readable PDF: the document has no pages");
  const auto garbage = inspect_bytes("not a pdf at all");
  ASSERT_FALSE(garbage.has_value());
  EXPECT_EQ(garbage.error().message, "no readable page tree or cross-reference data was found");
}

TEST(InspectDocument, ReadsARepairedFileThroughTheTolerantReader) {
  DocumentSpec spec;
  spec.catalog = "/Outlines 4 0 R";
  spec.objects = {"<< /First 5 0 R >>", "<< /Title (Chapter) /Dest [3 0 R /Fit] >>"};
  // Both variants come from the same bytes, so a difference in the result can only stem from the
  // lost cross-reference data.
  const std::string intact = build_document(spec);
  // Without cross-reference data the object layer rebuilds it by scanning (a repair), so the
  // structure comes from the tolerant reader.
  const std::string damaged = intact.substr(0, intact.find("xref")) + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
  for (const std::string* pdf : {&intact, &damaged}) {
    const auto inspection = inspect_bytes(*pdf);
    ASSERT_TRUE(inspection.has_value()) << inspection.error().describe();
    ASSERT_EQ(inspection->outline.size(), 1u);
    EXPECT_EQ(inspection->outline[0].title, "Chapter");
    EXPECT_EQ(inspection->outline[0].destination, (Destination{0, DestFit{}}));
  }
}

TEST(InspectDocument, AsksForPasswordsOfEncryptedFiles) {
  QUIRELET_REQUIRE_QPDF();
  DocumentSpec spec;
  spec.catalog = "/Outlines 4 0 R";
  spec.objects = {"<< /First 5 0 R >>", "<< /Title (Secret chapter) >>"};
  // The arguments set the user password "user", the owner password "owner" and a 256-bit key.
  const auto encrypted = testing::run_qpdf("--encrypt user owner 256 --", testing::bytes(build_document(spec)));
  ASSERT_FALSE(encrypted.output.empty()) << encrypted.messages;
  const std::string pdf = testing::text_of(encrypted.output);

  const auto none = inspect_bytes(pdf);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind, InspectErrorKind::PasswordRequired);
  // An empty password that was supplied counts as wrong; only a missing one gives
  // PasswordRequired.
  for (const std::string_view wrong : {"wrong", ""}) {
    const auto refused = inspect_bytes(pdf, wrong);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, InspectErrorKind::WrongPassword);
  }
  const auto opened = inspect_bytes(pdf, "user");
  ASSERT_TRUE(opened.has_value()) << opened.error().describe();
  EXPECT_TRUE(opened->encrypted);
  ASSERT_EQ(opened->outline.size(), 1u);
  // Strings are stored encrypted, so a readable title shows that the password also reached the
  // outline reading.
  EXPECT_EQ(opened->outline[0].title, "Secret chapter");
}

}  // namespace
}  // namespace quirelet::render
