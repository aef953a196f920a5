// Drawing a page of a form that asks viewers to make its fields' appearances: `render` shows
// every value although the widgets have no appearance or a stale one, and leaves the file as
// it was; a form that does not ask is drawn as its file has it.
#include <algorithm>

#include "program_folder.hpp"
#include "quirelet/testing/unmade_appearances.hpp"

namespace quirelet::cli {
namespace {

using FormDisplayCommands = ProgramFolder;
namespace testing = quirelet::testing;

constexpr std::string_view kPamHeader = "P7\nWIDTH 612\nHEIGHT 792\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";

TEST_F(FormDisplayCommands, RenderDrawsTheValuesTheFormAsksViewersToDraw) {
  for (const bool need : {true, false}) {
    SCOPED_TRACE(need ? "NeedAppearances true" : "NeedAppearances false");
    const std::string file = testing::unmade_appearance_form(need);
    const std::string input = write("form.pdf", file);
    const auto got = run({"render", input, "--dpi", "72", "--out", path("page.pam")});
    ASSERT_EQ(got.exit_code, 0) << got.err;
    const std::vector<std::uint8_t> image = testing::read_file(path("page.pam"));
    ASSERT_TRUE(std::ranges::equal(std::span(image).first(std::min(image.size(), kPamHeader.size())), kPamHeader));
    const std::span<const std::uint8_t> pixels = std::span(image).subspan(kPamHeader.size());
    for (const testing::ValueBox& value : testing::kValueBoxes) {
      SCOPED_TRACE(value.field);
      const std::size_t dark = testing::dark_pixels_in(pixels, 612, 1.0, value.box);
      if (need)
        EXPECT_GT(dark, 20u);
      else
        EXPECT_EQ(dark, 0u);
    }
    const std::vector<std::uint8_t> after = testing::read_file(input);
    EXPECT_EQ(std::string(after.begin(), after.end()), file) << "render changed the file";
  }
}

}  // namespace
}  // namespace quirelet::cli
