// Text recognition: the error texts, the model search, recognising a drawn text page with the
// real models, placing words for each rotation and the invisible text layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "quirelet/ocr/recognizer.hpp"
#include "quirelet/ocr/text_layer.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::ocr {
namespace {

namespace fs = std::filesystem;

const char* const kModelsText =
    "the text recognition models are not installed (reinstall Vellumor, or set QUIRELET_MODELS to the folder that "
    "holds them)";

// Sets QUIRELET_MODELS for the scope of one test.
class ModelsVariable {
 public:
  explicit ModelsVariable(const fs::path& folder) { ::setenv("QUIRELET_MODELS", folder.c_str(), 1); }
  ~ModelsVariable() { ::unsetenv("QUIRELET_MODELS"); }
  // A copy's destructor would unset the variable while the first object still needs it.
  ModelsVariable(const ModelsVariable&) = delete;
  ModelsVariable& operator=(const ModelsVariable&) = delete;
};

// The process id keeps test runs going on at the same time apart. Leftovers under the same name
// are removed first, so the folder starts empty; the tests delete it when they finish.
fs::path scratch(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("quirelet-ocr-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(OcrError, Texts) {
  EXPECT_EQ(OcrError(OcrError::ModelsMissing{}).describe(), kModelsText);
  EXPECT_EQ(OcrError(OcrError::Load{"/m/a.traineddata", "bad"}).describe(), "loading /m/a.traineddata: bad");
  EXPECT_EQ(OcrError(OcrError::Recognition{"why"}).describe(), "text recognition failed: why");
  EXPECT_EQ(OcrError(OcrError::EmptyImage{}).describe(), "the image is empty");
}

TEST(ModelSearch, AFolderWithOnlyOneModelIsPassedOver) {
  const fs::path half = scratch("half");
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // search starts.
  std::ofstream(half / "text-detection.traineddata") << "x";
  const ModelsVariable variable(half);
  const auto folders = find_ocr_models();
  // The variable's folder, the three beside the program, then the one kept with the sources.
  ASSERT_EQ(folders.size(), 5u);
  EXPECT_EQ(folders.front(), half);
  EXPECT_EQ(folders[1].filename(), "models");
  // A purely lexical comparison: the expected paths keep their ".." parts, and these folders need
  // not exist on the machine running the test.
  EXPECT_EQ(folders[2].lexically_relative(folders[1].parent_path()), "../Resources/models");
  EXPECT_EQ(folders[3].lexically_relative(folders[1].parent_path()), "../share/quirelet/models");
  EXPECT_TRUE(folders.back().string().ends_with("/../../assets/models")) << folders.back();
  // The search listed the half-filled folder as a candidate, but locating needs both model files.
  // Whether another folder has them depends on the machine, so finding nothing is accepted too.
  const auto found = locate_ocr_models();
  if (found) {
    EXPECT_NE(found->recognition.parent_path(), half);
  }
  fs::remove_all(half);
}

TEST(ModelSearch, ModelFilesThatCannotBeLoaded) {
  const fs::path folder = scratch("bad");
  std::ofstream(folder / "text-detection.traineddata") << "not a model";
  std::ofstream(folder / "text-recognition.traineddata") << "not a model";
  // Both files are bad, and the error must name the detection model, the first of the pair.
  const auto loaded =
      load_recognizer_from({folder / "text-detection.traineddata", folder / "text-recognition.traineddata"});
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().describe(), "loading " + (folder / "text-detection.traineddata").string() +
                                           ": the file is not a usable Tesseract model");
  // A file that does not exist gets a different message from one that was read and rejected.
  const auto missing = load_recognizer_from({folder / "none.traineddata", folder / "text-recognition.traineddata"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().describe(),
            "loading " + (folder / "none.traineddata").string() + ": the file can't be read");
  fs::remove_all(folder);
}

// A US Letter page of Helvetica 24 lines drawn at `scale` pixels per point.
render::RenderResult drawn_text_page(const std::vector<std::string>& lines, float scale) {
  // Objects are numbered in the order they are added: catalog 1, page tree 2, page 3, contents 4,
  // font 5. The references in the dictionaries rely on that order, so a new object belongs at the
  // end.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
  // The first baseline starts at (72, 700) and T* moves down by the leading of 30, so the second
  // line sits at 670. Lines go into the literal strings unescaped, so they should hold no
  // backslash or unpaired parenthesis.
  std::string content = "BT /F1 24 Tf 30 TL 72 700 Td\n";
  for (const std::string& line : lines) content += "(" + line + ") Tj T*\n";
  pdf.add_stream("", content + "ET\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  auto document =
      render::RenderDocument::open(base::SharedBytes(quirelet::testing::byte_vector(pdf.build("/Root 1 0 R"))), {});
  render::RenderRequest request;
  request.scale = scale;
  return document.run_job(request);
}

// Views the pixels without copying them, so the result must outlive the span; the callers keep the
// page in a named variable.
std::span<const std::uint8_t> bytes_of(const render::RenderResult& result) {
  const auto bytes = std::as_bytes(std::span(result.pixels));
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

TEST(Recognition, WordsOfADrawnPageInLines) {
  auto recognizer = load_text_recognizer();
  // Without a usable recogniser the test is skipped, not failed, so it can run where the models
  // are not installed.
  if (!recognizer) GTEST_SKIP() << recognizer.error();
  const auto page = drawn_text_page({"Quiet harbour lights", "glow over seven boats"}, 2);
  ASSERT_FALSE(page.pixels.empty()) << page.error.value_or("");
  const auto lines = recognize_image_text(**recognizer, bytes_of(page), page.width, page.height);
  ASSERT_TRUE(lines) << lines.error().describe();
  ASSERT_EQ(lines->size(), 2u);
  std::vector<std::string> first;
  for (const OcrWord& word : (*lines)[0]) first.push_back(word.text);
  EXPECT_EQ(first, (std::vector<std::string>{"Quiet", "harbour", "lights"}));
  // "Quiet" starts at 72 points from the left, 2 pixels per point.
  EXPECT_NEAR((*lines)[0][0].left, 144, 6);
  // Pixel y grows downward, so a smaller top means the first line is the upper one.
  EXPECT_LT((*lines)[0][0].top, (*lines)[1][0].top);
  EXPECT_EQ((*lines)[1].size(), 4u);

  // Sixteen bytes are too few for each nonempty size below. The two oversized images must still be
  // reported as too large, so the size limits have to be tested before the data length. The 4 by 5
  // image has 20 pixels, short even at one byte each.
  const std::vector<std::uint8_t> blank(16, 255);
  EXPECT_EQ(recognize_image_text(**recognizer, blank, 0, 4).error().describe(), "the image is empty");
  EXPECT_EQ(recognize_image_text(**recognizer, blank, 40000, 2).error().describe(),
            "text recognition failed: the image is too large (40000 × 2 pixels)");
  EXPECT_EQ(recognize_image_text(**recognizer, blank, 12000, 12000).error().describe(),
            "text recognition failed: the image is too large (12000 × 12000 pixels)");
  EXPECT_EQ(recognize_image_text(**recognizer, blank, 4, 5).error().describe(),
            "text recognition failed: the image data is incomplete");
  // A second load hands back the same recogniser object, not a new one.
  EXPECT_EQ(load_text_recognizer()->get(), recognizer->get());
}

// Flattens the lines into one list of words in reading order, dropping where each line ended.
std::vector<std::string> texts_of(const std::vector<OcrLine>& lines) {
  std::vector<std::string> texts;
  for (const OcrLine& line : lines) {
    for (const OcrWord& word : line) texts.push_back(word.text);
  }
  return texts;
}

// Several threads recognising on the one recogniser at once each get the words they would get
// alone, boxes included.
TEST(Recognition, ThreadsSharingTheRecogniserGetTheWordsOfOneAtATime) {
  auto recognizer = load_text_recognizer();
  if (!recognizer) GTEST_SKIP() << recognizer.error();
  EXPECT_GE(recognition_workers(**recognizer), 1u);
  // The two pages have different wording, so a result that reached the wrong thread would show up
  // in the texts.
  const std::vector<render::RenderResult> pages = {drawn_text_page({"Seven boats in the harbour"}, 2),
                                                   drawn_text_page({"Numbers in the logbook"}, 2)};
  // Recognised one after the other before any thread starts, as the reference for the shared runs.
  std::vector<std::vector<OcrLine>> alone;
  for (const render::RenderResult& page : pages) {
    auto lines = recognize_image_text(**recognizer, bytes_of(page), page.width, page.height);
    ASSERT_TRUE(lines) << lines.error().describe();
    alone.push_back(std::move(*lines));
  }
  EXPECT_EQ(texts_of(alone[0]), (std::vector<std::string>{"Seven", "boats", "in", "the", "harbour"}));

  constexpr std::size_t kThreads = 4;
  // Each slot starts as an empty success and is written by one thread only, so the writes need no
  // lock.
  std::vector<std::expected<std::vector<OcrLine>, OcrError>> together(kThreads, std::vector<OcrLine>{});
  {
    // The inner scope ends by joining the jthreads, so the results are complete before they are
    // read below.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
      // The index is captured by value because the loop changes it while threads run. Threads 0
      // and 2 take the first page, 1 and 3 the second.
      threads.emplace_back([&, i] {
        const render::RenderResult& page = pages[i % pages.size()];
        together[i] = recognize_image_text(**recognizer, bytes_of(page), page.width, page.height);
      });
    }
  }
  for (std::size_t i = 0; i < kThreads; ++i) {
    SCOPED_TRACE("thread " + std::to_string(i));
    ASSERT_TRUE(together[i]) << together[i].error().describe();
    const std::vector<OcrLine>& want = alone[i % pages.size()];
    ASSERT_EQ(texts_of(*together[i]), texts_of(want));
    for (std::size_t l = 0; l < want.size(); ++l) {
      for (std::size_t w = 0; w < want[l].size(); ++w) {
        // Compared exactly, without a tolerance: sharing the recogniser must not shift a box at
        // all.
        EXPECT_EQ((*together[i])[l][w].left, want[l][w].left);
        EXPECT_EQ((*together[i])[l][w].bottom, want[l][w].bottom);
      }
    }
  }
  // Recognition has to keep working, with the same words, after the spare engines are released.
  release_spare_engines(**recognizer);
  const render::RenderResult& page = pages[0];
  const auto again = recognize_image_text(**recognizer, bytes_of(page), page.width, page.height);
  ASSERT_TRUE(again);
  EXPECT_EQ(texts_of(*again), texts_of(alone[0]));
}

TEST(Placement, EachRotation) {
  // The empty first line makes the cursor step over it to reach the word. At 2 pixels per point
  // the box is 50 to 150 across and 100 to 120 down, so upright its bottom edge lies at 792 - 120
  // = 672.
  const std::vector<OcrLine> lines{{}, {{"word", 100, 200, 300, 240}}};
  PlacedWordCursor upright(lines, {{0, 0, 612, 792}, {612, 792}, 0}, 2);
  const auto placed = upright.next_placed_ocr_word();
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->text, "word");
  // Single-precision fractions: within a thousandth of a point.
  EXPECT_NEAR(placed->origin.x, 50, 1e-3);
  EXPECT_NEAR(placed->origin.y, 672, 1e-3);
  EXPECT_NEAR(placed->baseline.x, 100, 1e-3);
  EXPECT_EQ(placed->baseline.y, 0);
  EXPECT_EQ(placed->up.x, 0);
  EXPECT_NEAR(placed->up.y, 20, 1e-3);
  // The only word has been handed out, so the cursor is at its end.
  EXPECT_FALSE(upright.next_placed_ocr_word());

  // For a quarter turn the display size is the page box with its sides swapped. The bottom edge,
  // 120 down the display, becomes x = 120, and the left edge, 50 across, becomes y = 50.
  PlacedWordCursor turned(lines, {{0, 0, 612, 792}, {792, 612}, 90}, 2);
  const auto quarter = turned.next_placed_ocr_word();
  ASSERT_TRUE(quarter);
  EXPECT_NEAR(quarter->origin.x, 120, 1e-3);
  EXPECT_NEAR(quarter->origin.y, 50, 1e-3);
  EXPECT_NEAR(quarter->baseline.y, 100, 1e-3);
  EXPECT_NEAR(quarter->up.x, -20, 1e-3);

  // Upside down, the left edge is measured back from the right side, 612 - 50 = 562, the bottom
  // edge becomes y = 120, and the baseline runs towards smaller x.
  PlacedWordCursor half(lines, {{0, 0, 612, 792}, {612, 792}, 180}, 2);
  const auto flipped = half.next_placed_ocr_word();
  EXPECT_NEAR(flipped->origin.x, 562, 1e-3);
  EXPECT_NEAR(flipped->origin.y, 120, 1e-3);
  EXPECT_NEAR(flipped->baseline.x, -100, 1e-3);
  // Here both edges are measured back from the far corner: 612 - 120 = 492 and 792 - 50 = 742.
  PlacedWordCursor three(lines, {{0, 0, 612, 792}, {792, 612}, 270}, 2);
  const auto last = three.next_placed_ocr_word();
  EXPECT_NEAR(last->origin.x, 492, 1e-3);
  EXPECT_NEAR(last->origin.y, 742, 1e-3);
  EXPECT_NEAR(last->up.x, 20, 1e-3);
}

std::string layer(const std::vector<PlacedWord>& words) {
  const auto bytes = write_ocr_text_layer(words);
  return {bytes.begin(), bytes.end()};
}

TEST(TextLayer, StreamText) {
  // Without words the marked content and text object are still opened and closed, so the stream
  // stays balanced.
  EXPECT_EQ(layer({}), "/OCR BMC\nBT\n3 Tr\n/QZHelv 1 Tf\nET\nEMC\n");
  // No width, or no height: left out.
  EXPECT_EQ(layer({{"", {1, 1}, {5, 0}, {0, 5}}, {"a", {1, 1}, {5, 0}, {0, 0}}}), layer({}));
  // "(" is 0.333 wide in Helvetica: a = 1 / 0.333; d = 20 / 0.93; f = 0.21 × d.
  const std::string written = layer({{"(x", {10, 0}, {0.5 * 0.833, 0}, {0, 20}}});
  // Together the two glyphs are 0.833 wide, and the baseline is half of that, so a comes out as
  // 0.5. The parenthesis is escaped inside the literal string.
  EXPECT_NE(written.find("0.5 0 0 21.5054 10 4.5161 Tm (\\(x) Tj\n"), std::string::npos) << written;
  // The tiny negative x is above the cutoff for zero, so it is printed as "-0.0000", trimmed to
  // "-0" and only then turned into "0". With up pointing down, f is 3 - 0.21 × 21.5054 = -1.5161.
  const std::string negative = layer({{"x", {-0.00000001, 3}, {-0.5, 0}, {0, -20}}});
  EXPECT_NE(negative.find("-1 0 0 -21.5054 0 -1.5161 Tm (x) Tj\n"), std::string::npos) << negative;
}

}  // namespace
}  // namespace quirelet::ocr
