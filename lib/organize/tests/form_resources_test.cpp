// Forms whose own resources name only part of what they draw: the rest comes from the resources
// of whatever drew them, out to the page's, and pages carried into new documents keep it.
#include <gtest/gtest.h>

#include "carried_pages.hpp"

namespace quirelet::organize::test {
namespace {

constexpr std::string_view kImage =
    "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8";

// Three pages sharing resources. Page 1 draws Im1 and the form Fx1; Fx1's own resources hold
// Im4 and Spare, yet it draws Im2 and the form Fx2 from the page's; Fx2's own resources have no
// XObject entry at all, and it draws Im3 from the page's and Im4 from Fx1's. Page 2 draws only
// Unused, page 3 only Fx1.
std::string partial_form_resources_file() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  for (int content = 7; content <= 9; ++content) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 6 0 R /Contents " +
            std::to_string(content) + " 0 R >>");
  }
  pdf.add(
      "<< /Font << /F1 10 0 R >> /XObject << /Fx1 11 0 R /Fx2 12 0 R /Im1 14 0 R /Im2 15 0 R /Im3 16 0 R"
      " /Unused 17 0 R >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 10 180 Td (Page) Tj ET q 10 0 0 10 10 10 cm /Im1 Do Q /Fx1 Do");
  pdf.add_stream("", "BT /F1 12 Tf 10 180 Td (Second) Tj ET /Unused Do");
  pdf.add_stream("", "/Fx1 Do");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources 13 0 R",
                 "q 10 0 0 10 30 10 cm /Im2 Do Q /Fx2 Do");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /ProcSet [/PDF] >>",
                 "BT /F1 12 Tf 10 100 Td (FX2) Tj ET q 10 0 0 10 50 10 cm /Im3 Do Q q 10 0 0 10 70 10 cm /Im4 Do Q");
  pdf.add("<< /XObject << /Im4 18 0 R /Spare 19 0 R >> >>");
  for (int image = 14; image <= 19; ++image) pdf.add_stream(kImage, "A");
  return pdf.build("/Root 1 0 R");
}

std::vector<std::string> xobject_names(const CosDocument& doc, const CosObject& resources) {
  std::vector<std::string> keys;
  const auto res = doc.resolve(resources);
  if (res->dictionary_of() == nullptr || !res->dictionary_of()->contains("XObject")) return keys;
  const auto xobjects = doc.resolve(*res->dictionary_of()->get("XObject"));
  for (const auto& entry : xobjects->dictionary_of()->entries()) keys.push_back(entry.key);
  return keys;
}

TEST(FormResources, CarriedPagesKeepWhatFormsDrawThroughEnclosingResources) {
  const std::string file = partial_form_resources_file();
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  const CosDocument source = reload(bytes);
  Scratch scratch;
  const auto source_file = scratch.write("source.pdf", bytes);
  ASSERT_EQ(drawn_images(source_file, 0), 4u);  // poppler, too, draws through the enclosing resources
  ASSERT_NE(page_text(source_file, 0).find("FX2"), std::string::npos);
  expect_pages_drawn_as_in(source_file, source, 3);

  // What no kept page draws still goes, from the page's dictionary and from the form's.
  const auto first = write_page_subset(source, {0});
  ASSERT_TRUE(first.has_value());
  const CosDictionary page = dict_of(*first, page_id(*first, 0));
  EXPECT_EQ(xobject_names(*first, *page.get("Resources")),
            (std::vector<std::string>{"Fx1", "Fx2", "Im1", "Im2", "Im3"}));
  const auto resources = first->resolve(*page.get("Resources"));
  const auto xobjects = first->resolve(*resources->dictionary_of()->get("XObject"));
  const auto fx1 = first->resolve(*xobjects->dictionary_of()->get("Fx1"));
  EXPECT_EQ(xobject_names(*first, *fx1->dictionary_of()->get("Resources")), std::vector<std::string>{"Im4"});
}

}  // namespace
}  // namespace quirelet::organize::test
