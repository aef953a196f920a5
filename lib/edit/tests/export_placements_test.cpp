// The export listing of a page's images: forms are looked into with their own matrices and
// resources, bounded in depth and cycles, and only images stored as objects are listed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/edit/page_images.hpp"
#include "text_fixture.hpp"

namespace quirelet::edit {
namespace {

constexpr std::string_view kImage =
    "/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8";

// Object 3 is the image; `objects` follow from 4; then the page with `content` and `resources`.
cos::CosDocument page_with(const std::string& content, const std::string& resources,
                           const std::vector<std::pair<std::string, std::string>>& objects = {}) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  const std::size_t page_number = 3 + objects.size() + 2;
  pdf.add("<< /Type /Pages /Kids [" + std::to_string(page_number) + " 0 R] /Count 1 >>");
  pdf.add_stream(std::string(kImage), "12345678");
  for (const auto& [dict, body] : objects) pdf.add_stream(dict, body);
  const std::size_t contents = pdf.add_stream("", content);
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents " +
          std::to_string(contents) + " 0 R >>");
  return test::load(pdf.build("/Root 1 0 R"));
}

std::vector<ImagePlacement> exported(const cos::CosDocument& doc) {
  auto placements = list_export_image_placements(doc, 0);
  EXPECT_TRUE(placements.has_value());
  return placements ? std::move(*placements) : std::vector<ImagePlacement>{};
}

std::string form(const std::string& resources, const std::string& matrix = "[1 0 0 1 0 0]") {
  return "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix " + matrix + " /Resources " + resources;
}

TEST(ExportPlacements, ImagesInsideScaledFormsGetTheirPageBounds) {
  const cos::CosDocument doc =
      page_with("q 10 0 0 10 5 5 cm /Outer Do Q /Im Do", "<< /XObject << /Outer 4 0 R /Im 3 0 R >> >>",
                {{form("<< /XObject << /Inner 5 0 R >> >>", "[2 0 0 2 0 0]"), "/Inner Do"},
                 {form("<< /XObject << /Im 3 0 R >> >>", "[2 0 0 2 0 0]"), "q 1 0 0 1 1 1 cm /Im Do Q"}});
  const std::vector<ImagePlacement> list = exported(doc);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].bounds.x0, 45);
  EXPECT_EQ(list[0].bounds.y0, 45);
  EXPECT_EQ(list[0].bounds.x1, 85);
  EXPECT_EQ(list[0].bounds.y1, 85);
  EXPECT_EQ(list[0].operation_index, 2u);  // counted in the inner form's own operations
  EXPECT_EQ(list[0].object_id->number, 3u);
  EXPECT_EQ(list[0].width, 4u);
  EXPECT_EQ(list[0].height, 2u);
  // The CTM left by the outer q ... Q is restored after the form.
  EXPECT_EQ(list[1].bounds.x1, 1);
  // list_page_images treats the form as one unit.
  EXPECT_EQ(list_page_images(doc, 0)->size(), 2u);
}

TEST(ExportPlacements, SelfDrawingFormsAndDeepChainsEnd) {
  // Object 4 draws itself and the image; it is entered once.
  const cos::CosDocument looping = page_with("/F Do", "<< /XObject << /F 4 0 R >> >>",
                                             {{form("<< /XObject << /F 4 0 R /Im 3 0 R >> >>"), "/F Do /Im Do"}});
  EXPECT_EQ(exported(looping).size(), 1u);

  // A chain of 13 forms (objects 4 to 16): the image inside the 13th is not reached.
  const auto chain = [](std::size_t length) {
    std::vector<std::pair<std::string, std::string>> objects;
    for (std::size_t k = 0; k < length; ++k) {
      const bool last = k + 1 == length;
      const std::string next = last ? "/Im 3 0 R" : "/Next " + std::to_string(5 + k) + " 0 R";
      objects.push_back({form("<< /XObject << " + next + " >> >>"), last ? "/Im Do" : "/Next Do"});
    }
    return page_with("/Next Do", "<< /XObject << /Next 4 0 R >> >>", objects);
  };
  EXPECT_EQ(exported(chain(12)).size(), 1u);
  EXPECT_TRUE(exported(chain(13)).empty());
}

TEST(ExportPlacements, DirectStreamsAreLeftOutAndFlatImagesKept) {
  const cos::CosDocument doc =
      page_with("0 0 0 0 0 0 cm /Im Do /Direct Do", std::string("<< /XObject << /Im 3 0 R /Direct << >> >> >>"));
  const std::vector<ImagePlacement> list = exported(doc);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].bounds.x0, 0);
  EXPECT_EQ(list[0].bounds.x1, 0);
  EXPECT_TRUE(list_page_images(doc, 0)->empty());
  EXPECT_FALSE(list_export_image_placements(doc, 1).has_value());
}

}  // namespace
}  // namespace quirelet::edit
