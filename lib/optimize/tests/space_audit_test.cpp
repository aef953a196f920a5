// The space audit against a category map the test draws up itself.
#include "quirelet/optimize/space_audit.hpp"

#include <map>
#include <numeric>

#include "fixtures.hpp"
#include "quirelet/cos/serialize.hpp"

namespace quirelet::optimize {
namespace {

// Checks how audit_space divides a file's size among categories, one row per category in enum
// order. The main test works out the expected bytes itself by serialising objects it has assigned
// to categories by hand, while the other two cover a document without a catalog and a stated size
// smaller than the measured objects. The row at index 15 takes the bytes no other category claims,
// so the rows normally add up to the size passed in. This sum adds the rows up for those checks.
std::uint64_t sum_of(const std::vector<SpaceAuditRow>& rows) {
  // The typed zero makes the running total 64 bits wide; a plain 0 would accumulate in an int.
  return std::accumulate(rows.begin(), rows.end(), std::uint64_t{0},
                         [](std::uint64_t total, const SpaceAuditRow& row) { return total + row.bytes; });
}

TEST(SpaceAudit, BooksEachObjectOnceAndSumsToTheFileSize) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R >>");  // 1
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");          // 2
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [10 0 R 11 0 R] "
      "/Resources << /Font << /F1 5 0 R /F2 13 0 R >> /XObject << /Im 6 0 R /Fm 7 0 R >> >> >>");  // 3
  pdf.add_stream("", "BT /F1 12 Tf (hi) Tj ET /Im Do /Fm Do");                                     // 4
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");                               // 5
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 "abcd");  // 6
  // Form 7 and the image it draws are booked apart: the form under XObjectForms, image 8 under
  // Images.
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /I 8 0 R >> >>",
                 "/I Do");  // 7
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 "z");                                                                        // 8
  pdf.add("<< /Type /Outlines /First 14 0 R /Last 14 0 R /Count 1 >>");                       // 9
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /P 3 0 R /AP << /N 12 0 R >> >>");  // 10
  // A widget counts under Forms although it shares the /Annots array with the comment above.
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /Rect [0 0 1 1] /P 3 0 R >>");     // 11
  // This is a form XObject like 7, but it is reached through the comment's /AP and so counts under
  // Comments.
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /Font << /F1 5 0 R >> >>",
                 "BT /F1 9 Tf (x) Tj ET");                          // 12
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");  // 13
  pdf.add("<< /Title (one) /Parent 9 0 R /Dest [3 0 R /Fit] >>");   // 14
  const std::string file = pdf.build("/Root 1 0 R");
  const cos::CosDocument document = test::load(file);

  // Drawn up by hand: the comment's appearance reaches font 5 before the page's resources do.
  const std::map<std::uint32_t, SpaceCategory> expected = {
      {4, SpaceCategory::ContentStreams}, {5, SpaceCategory::Comments},   {6, SpaceCategory::Images},
      {7, SpaceCategory::XObjectForms},   {8, SpaceCategory::Images},     {9, SpaceCategory::Bookmarks},
      {10, SpaceCategory::Comments},      {11, SpaceCategory::Forms},     {12, SpaceCategory::Comments},
      {13, SpaceCategory::Fonts},         {14, SpaceCategory::Bookmarks},
  };
  // Zeroed at the start, so a category without objects is expected to have exactly 0 bytes.
  std::array<std::uint64_t, kSpaceCategoryCount> bytes{};
  for (const auto& [number, category] : expected) {
    std::vector<std::uint8_t> out;
    cos::write_object(*document.get_object(number), out);
    // An object costs its serialised length plus a flat 40. Images holds objects 6 and 8, so it
    // expects their two lengths plus 80.
    bytes[static_cast<std::size_t>(category)] += out.size() + 40;
  }
  const std::vector<SpaceAuditRow> rows = audit_space(document, file.size());
  ASSERT_EQ(rows.size(), kSpaceCategoryCount);
  // The last row is left out because it has no hand-made figure. Objects 1 to 3 are missing from
  // the map, so their bytes must end up there, which the sum below confirms.
  for (std::size_t i = 0; i + 1 < kSpaceCategoryCount; ++i) {
    EXPECT_EQ(rows[i].category, static_cast<SpaceCategory>(i));
    EXPECT_EQ(rows[i].bytes, bytes[i]) << space_category_label(rows[i].category);
  }
  EXPECT_EQ(sum_of(rows), file.size());
  EXPECT_NEAR(rows[15].percent, static_cast<double>(rows[15].bytes) * 100.0 / static_cast<double>(file.size()), 1e-9);
  EXPECT_EQ(space_category_label(SpaceCategory::Patterns), "Patterns (graphics objects)");
}

TEST(SpaceAudit, WithoutCatalogEverythingIsOverhead) {
  for (const std::uint64_t size : {std::uint64_t{0}, std::uint64_t{1234}}) {
    cos::CosDocument document;
    const auto rows = audit_space(document, size);
    ASSERT_EQ(rows.size(), kSpaceCategoryCount);
    // A size of 0 is reported as 1 byte, which keeps the percentage defined: 1 of 1 is 100.
    EXPECT_EQ(rows[15].bytes, size == 0 ? 1u : size);
    EXPECT_DOUBLE_EQ(rows[15].percent, 100.0);
    // With unsigned counts, this equality means that the other rows are all zero.
    EXPECT_EQ(sum_of(rows), rows[15].bytes);
  }
}

TEST(SpaceAudit, MeasuredBytesBeyondTheFileSizeBecomeTheTotal) {
  test::ImagePage page{"/Im0 Do", {{test::rgb_image_dict(1, 1), "abc"}}};
  const cos::CosDocument document = test::load(page.build());
  // The stated size of 10 is less than the flat 40 of a single object. The remainder must stop at
  // 0, since an unsigned subtraction would wrap round to a huge value.
  const auto rows = audit_space(document, 10);
  EXPECT_EQ(rows[15].bytes, 0u);
  EXPECT_GT(sum_of(rows), 10u);
}

}  // namespace
}  // namespace quirelet::optimize
