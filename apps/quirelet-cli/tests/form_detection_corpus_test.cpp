// Field detection on the corpus's flat forms: a form whose widgets were taken off, leaving the
// boxes its page draws, and a printed form with tick boxes. Every suggestion must sit where
// pdftoppm draws a box or a line: a check box on all four edges, a text field on its bottom.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "page_images.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

using annot::test::RgbImage;
using Json = nlohmann::json;

struct FlatForm {
  const char* path;
  int pages;
  int min_check_boxes;
  int min_text_fields;
};

constexpr FlatForm kFlatForms[] = {
    {"forms/qpdf-examples_qpdfjob-remove-annotations_annotations-out.pdf", 1, 0, 1},
    {"text/pdfplumber_issue-13-151201DSP-Fond-581-90D.pdf", 2, 20, 1},
};

bool painted(const RgbImage& page, double x, double y) {
  const auto px = static_cast<std::int64_t>(x);
  const auto py = static_cast<std::int64_t>(page.height) - static_cast<std::int64_t>(y);
  if (px < 0 || py < 0 || px >= page.width || py >= page.height) return false;
  const std::uint8_t* p = page.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
  return 255 - std::min({p[0], p[1], p[2]}) > 60;
}

// The share of points along the segment with paint within two points across it.
double inked_share(const RgbImage& page, double ax, double ay, double bx, double by) {
  const bool horizontal = ay == by;
  const int steps = static_cast<int>(std::max(std::abs(bx - ax), std::abs(by - ay)));
  if (steps < 2) return 0;
  int inked = 0;
  for (int k = 1; k < steps; ++k) {
    const double x = ax + (bx - ax) * k / steps;
    const double y = ay + (by - ay) * k / steps;
    for (double d = -2; d <= 2; d += 0.5) {
      if (painted(page, horizontal ? x : x + d, horizontal ? y + d : y)) {
        ++inked;
        break;
      }
    }
  }
  return static_cast<double>(inked) / (steps - 1);
}

using FormDetectionCorpus = ProgramFolder;

TEST_F(FormDetectionCorpus, SuggestionsSitOnTheDrawnBoxesAndLines) {
  QUIRELET_REQUIRE_CORPUS();
  if (!annot::test::tool_available("/usr/bin/pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  int forms = 0;
  for (const FlatForm& form : kFlatForms) {
    const auto source = *quirelet::testing::corpus_dir() / form.path;
    if (!std::filesystem::exists(source)) continue;
    SCOPED_TRACE(form.path);
    std::filesystem::copy_file(source, folder_ / "flat.pdf", std::filesystem::copy_options::overwrite_existing);
    const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "flat.pdf"}},
      {"tool": "form_detect_fields", "args": {"doc": 1, "add": false}}])");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<Json> steps = printed_steps(run.out);
    ASSERT_EQ(steps.size(), 2u) << run.out;
    const Json& fields = steps[1].at("fields");

    const auto bytes = quirelet::testing::read_file(source);
    std::vector<std::optional<RgbImage>> pages;
    for (int page = 1; page <= form.pages; ++page) pages.push_back(annot::test::render_with("pdftoppm", bytes, page));
    int check_boxes = 0, text_fields = 0;
    for (const Json& field : fields) {
      SCOPED_TRACE(field.dump());
      const int page = field.at("page").get<int>();
      ASSERT_TRUE(page >= 1 && page <= form.pages);
      const auto& image = pages[static_cast<std::size_t>(page - 1)];
      ASSERT_TRUE(image.has_value());
      const auto rect = field.at("rect").get<std::array<double, 4>>();
      // Text fields cut from a frame stand one point inside it; rules lie one point below.
      EXPECT_GE(inked_share(*image, rect[0], rect[1], rect[2], rect[1]), 0.9) << "bottom";
      if (field.at("kind") == "checkbox") {
        ++check_boxes;
        EXPECT_GE(inked_share(*image, rect[0], rect[3], rect[2], rect[3]), 0.9) << "top";
        EXPECT_GE(inked_share(*image, rect[0], rect[1], rect[0], rect[3]), 0.9) << "left";
        EXPECT_GE(inked_share(*image, rect[2], rect[1], rect[2], rect[3]), 0.9) << "right";
      } else {
        ++text_fields;
      }
    }
    EXPECT_GE(check_boxes, form.min_check_boxes);
    EXPECT_GE(text_fields, form.min_text_fields);
    ++forms;
  }
  if (forms == 0) GTEST_SKIP() << "no flat form in this corpus";
}

}  // namespace
}  // namespace quirelet::cli
