// A form that asks viewers to make its fields' appearances: `render` shows every value although
// the widgets have no appearance or a stale one, `text` reads them, and the file stays as it
// was; a form that does not ask is drawn and read as its file has it.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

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

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// `text` reads what `render` draws: the values the form asks viewers to draw, the stale
// appearance's value among them (a check box's mark is drawn, not text), and nothing where the
// form asks for nothing.
// pdftotext reads the same words, but for the two letters its Helvetica cannot show.
TEST_F(FormDisplayCommands, TextReadsTheValuesTheFormAsksViewersToDraw) {
  for (const bool need : {true, false}) {
    SCOPED_TRACE(need ? "NeedAppearances true" : "NeedAppearances false");
    const std::string input = write("form.pdf", testing::unmade_appearance_form(need));
    const auto got = run({"text", input});
    ASSERT_EQ(got.exit_code, 0) << got.err;
    if (!need) {
      EXPECT_EQ(got.out, "\n");
      continue;
    }
    // The ticked box's mark is drawn, not written: it adds no character.
    EXPECT_EQ(got.out, "salad \xCF\x80\xCA\xAC\nRice\nBeans\nCorn\nSoup\n");
    const auto one = run({"text", input, "--page", "1"});
    EXPECT_EQ(one.out, got.out);
    const auto peer = testing::run_program({"/usr/bin/pdftotext", input, "-"});
    if (peer.exit_code != 0) continue;
    // Neither do the appearances poppler makes for the check box.
    std::vector<std::string> ours = words_of(got.out);
    std::erase(ours, "\xCF\x80\xCA\xAC");
    EXPECT_EQ(words_of(peer.output), ours) << peer.output;
  }
}

}  // namespace
}  // namespace quirelet::cli
