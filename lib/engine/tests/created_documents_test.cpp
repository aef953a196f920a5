// New files from files: which names and contents convert, what a converted file holds, page
// counts of other files, and combining with page ranges and passwords. Outputs are judged by
// reopening them in the engine and by qpdf.
#include "quirelet/engine/created_documents.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// Makes new PDFs from text, pictures, existing PDFs and lists of inputs, then checks the bytes
// that come back. Helpers build the inputs in memory, and the results are reopened in a fresh
// engine, checked by qpdf and, for text and pixels, read by pdftotext and mutool. Those programs
// may be missing: the checks that need them are then left out or the test is skipped at that
// point, after the checks that do without. The fixed clock here keeps the creation time the same
// from run to run.
const std::function<std::uint64_t()> kClock = [] { return std::uint64_t{1700000000}; };

// Pages are US Letter, 612 by 792 points. If creation fails, the test is marked failed and gets
// empty bytes to go on with.
base::SharedBytes blank_pdf(std::uint64_t pages) {
  auto made = create_blank_document(kClock, pages, 612, 792);
  EXPECT_TRUE(made) << made.error().describe();
  return made ? *made : base::SharedBytes{};
}

// Four bytes a pixel, all 255: an opaque white picture of 8 by 6 pixels.
base::SharedBytes png_picture() {
  std::vector<std::uint8_t> pixels(8 * 6 * 4, 255);
  auto png = encode_page_png(8, 6, pixels);
  EXPECT_TRUE(png) << png.error();
  return base::SharedBytes(png ? std::move(*png) : std::vector<std::uint8_t>{});
}

base::SharedBytes text_bytes(std::string_view text) {
  return base::SharedBytes(testing::byte_vector(text));
}

struct Reopened {
  std::uint64_t pages = 0;
  std::string title;
};

// Copies the page count and title out before the engine, which owns the session, goes away. A file
// that does not open gives 0 pages and an empty title, and so does a missing title.
Reopened reopen(const base::SharedBytes& bytes) {
  Engine engine;
  const auto id = engine.open_bytes("made.pdf", bytes, std::nullopt);
  EXPECT_TRUE(id) << (id ? "" : id.error().describe());
  if (!id) return {};
  const DocumentSession& session = *engine.find(*id);
  return {session.inspection.pages.size(), session.inspection.title.value_or("")};
}

// Returns quietly without qpdf rather than skipping, so the caller's other checks still run.
void expect_qpdf_clean(const base::SharedBytes& bytes) {
  if (!testing::qpdf_available()) return;
  const auto check = testing::run_qpdf("--check", bytes.span(), testing::QpdfOutput::None);
  EXPECT_EQ(check.exit_code, 0) << check.messages;
}

std::string page_text(const base::SharedBytes& bytes) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "created-documents-text.pdf";
  // The stream is a temporary that closes at the end of this statement, so the file is completely
  // written before pdftotext reads it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.span().data()), static_cast<std::streamsize>(bytes.size()));
  const auto run = testing::run_program({"/usr/bin/pdftotext", file.string(), "-"});
  std::filesystem::remove(file);
  return run.output;
}

// Text is recognised by its extension in any letter case, while a picture is recognised by its
// bytes even under the name picture.bin. The title is the name up to its first dot:
// report.final.txt becomes "report".
TEST(ConvertFile, KindsComeFromTheNameAndTheBytes) {
  struct Case {
    std::string name;
    base::SharedBytes bytes;
    std::optional<InputFileKind> kind;  // none: refused
    std::string title;                  // of a converted text file
  };
  const std::vector<Case> cases{
      {"notes.TXT", text_bytes("hello"), InputFileKind::Text, "notes"},
      {"notes.text", text_bytes("hello"), InputFileKind::Text, "notes"},
      {"report.final.txt", text_bytes("hello"), InputFileKind::Text, "report"},
      {"notes.md", text_bytes("hello"), std::nullopt, ""},
      {"picture.bin", png_picture(), InputFileKind::Image, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto converted = create_document_from_files(kClock, c.name, c.bytes);
    if (!c.kind) {
      ASSERT_FALSE(converted);
      EXPECT_EQ(converted.error().describe(),
                "couldn't use " + c.name + ": this file type can't be converted; use a PDF, an image or a .txt file");
      // A refused file has no value to look at below.
      continue;
    }
    ASSERT_TRUE(converted) << converted.error().describe();
    EXPECT_EQ(converted->kind, *c.kind);
    expect_qpdf_clean(converted->bytes);
    const Reopened made = reopen(converted->bytes);
    EXPECT_EQ(made.pages, 1U);
    // An empty title in the table means the title is not checked, not that it must be empty.
    if (!c.title.empty()) {
      EXPECT_EQ(made.title, c.title);
    }
  }
}

TEST(ConvertFile, APdfComesBackAsItIsOnlyWhenItCanBeRead) {
  const base::SharedBytes pdf = blank_pdf(2);
  const auto converted = create_document_from_files(kClock, "two.pdf", pdf);
  ASSERT_TRUE(converted) << converted.error().describe();
  EXPECT_EQ(converted->kind, InputFileKind::Pdf);
  EXPECT_EQ(converted->bytes.span().data(), pdf.span().data());  // the same bytes, no rewrite

  // The header alone marks this as a PDF, but there are no objects to read, so it is refused by
  // name instead of being handed back.
  const auto damaged = create_document_from_files(kClock, "damaged.pdf", text_bytes("%PDF-1.7\nnothing else\n"));
  ASSERT_FALSE(damaged);
  EXPECT_TRUE(damaged.error().describe().starts_with("couldn't use damaged.pdf: ")) << damaged.error().describe();
}

TEST(ConvertFile, InvalidUtf8TextShowsReplacementCharacters) {
  // The literal is split because a hex escape takes every hex digit after it: written as one
  // string, \xfe would swallow the c and d.
  const auto converted = create_document_from_files(kClock, "bad.txt",
                                                    text_bytes("ab\xff\xfe"
                                                               "cd"));
  ASSERT_TRUE(converted) << converted.error().describe();
  expect_qpdf_clean(converted->bytes);
  if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const std::string text = page_text(converted->bytes);
  // Each bad byte is one U+FFFD, which the text pages' WinAnsi font draws as "?"; bytes passed
  // through unreplaced would show as "ÿþ".
  EXPECT_NE(text.find("ab??cd"), std::string::npos) << text;
}

// 40 × 30 pixels: the left half red, the right half blue.
std::vector<std::uint8_t> two_halves() {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool left = x < 20;
      // Columns 0 to 19 are red and 20 to 39 blue, both fully opaque.
      pixels.insert(pixels.end(), {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255), 255});
    }
  }
  return pixels;
}

// The RGB bytes of one pixel of the first page drawn by mutool at 72 dpi.
std::optional<std::array<std::uint8_t, 3>> mutool_pixel(const base::SharedBytes& pdf, int x, int y) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path in = folder / "created-documents-picture.pdf";
  const std::filesystem::path out = folder / "created-documents-picture.ppm";
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(pdf.span().data()), static_cast<std::streamsize>(pdf.size()));
  testing::run_program({"/usr/bin/mutool", "draw", "-q", "-r", "72", "-o", out.string(), in.string(), "1"});
  const auto ppm = testing::read_file(out);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  // mutool writes "P6\n{width} {height}\n255\n" and then the pixels.
  std::size_t start = 0;
  // Leaves start just past the third newline. For "P6\n40 30\n255\n" that is 13, the first byte of
  // the pixels.
  for (int newlines = 0; start < ppm.size() && newlines < 3; ++start) newlines += ppm[start] == '\n' ? 1 : 0;
  // Rows are taken as 40 pixels wide, so this works only for the picture from two_halves. Pixel
  // (8, 15) lies at 13 + (15 * 40 + 8) * 3 = 1837.
  const std::size_t at = start + (static_cast<std::size_t>(y) * 40 + static_cast<std::size_t>(x)) * 3;
  // Output too short to hold the pixel gives no value, which then compares unequal to any expected
  // colour.
  if (at + 3 > ppm.size()) return std::nullopt;
  return std::array<std::uint8_t, 3>{ppm[at], ppm[at + 1], ppm[at + 2]};
}

TEST(ConvertFile, APictureBecomesAPageThatDrawsIt) {
  const auto png = encode_page_png(40, 30, two_halves());
  ASSERT_TRUE(png) << png.error();
  const auto converted = create_document_from_files(kClock, "halves.png", base::SharedBytes(*png));
  ASSERT_TRUE(converted) << converted.error().describe();
  expect_qpdf_clean(converted->bytes);

  auto document = render::RenderDocument::open(converted->bytes, {});
  const render::RenderResult drawn = document.run_job(render::RenderRequest{});
  ASSERT_FALSE(drawn.error) << *drawn.error;
  ASSERT_EQ(std::pair(drawn.width, drawn.height), std::pair(40U, 30U));  // one point per pixel
  // Both samples are in row 15, at columns 8 and 31, well away from the colour change at column
  // 20, where smoothing could mix the two.
  const std::array<std::uint32_t, 2> ours{drawn.pixels[15 * 40 + 8], drawn.pixels[15 * 40 + 31]};
  // Pixels are RGBA bytes in memory order.
  const auto rgb = [](std::uint32_t pixel) {
    std::array<std::uint8_t, 4> bytes{};
    // Copying the bytes keeps their order in memory, so the result does not depend on the
    // machine's byte order as shifting would.
    std::memcpy(bytes.data(), &pixel, 4);
    return std::array<std::uint8_t, 3>{bytes[0], bytes[1], bytes[2]};
  };
  EXPECT_EQ(rgb(ours[0]), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(ours[1]), (std::array<std::uint8_t, 3>{0, 0, 255}));

  // The engine's own drawing has been judged by now; mutool only adds a second opinion on the same
  // two pixels.
  if (!std::filesystem::exists("/usr/bin/mutool")) GTEST_SKIP() << "mutool is not installed";
  EXPECT_EQ(mutool_pixel(converted->bytes, 8, 15), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(mutool_pixel(converted->bytes, 31, 15), (std::array<std::uint8_t, 3>{0, 0, 255}));
}

TEST(CountFilePages, CountsAReadableFileAndNamesAnUnreadableOne) {
  const auto three = count_file_pages("three.pdf", blank_pdf(3));
  ASSERT_TRUE(three) << three.error().describe();
  EXPECT_EQ(*three, 3U);
  const auto broken = count_file_pages("broken.pdf", text_bytes("not a pdf"));
  ASSERT_FALSE(broken);
  EXPECT_TRUE(std::holds_alternative<EngineError::CouldNotUse>(broken.error().kind()));
  EXPECT_TRUE(broken.error().describe().starts_with("couldn't use broken.pdf: ")) << broken.error().describe();
}

TEST(CombineIntoNewDocument, RangesOfSpacesTakeEveryPageAndRangesPastTheEndNameTheirInput) {
  // A range of spaces counts as none, so all 3 pages of the first file and page 2 of the second
  // make 4.
  const std::vector<CombineInput> inputs{{"a.pdf", blank_pdf(3), "   "}, {"b.pdf", blank_pdf(2), "2"}};
  const auto combined = combine_into_new_document(kClock, inputs, {});
  ASSERT_TRUE(combined) << combined.error().describe();
  expect_qpdf_clean(*combined);
  EXPECT_EQ(reopen(*combined).pages, 4U);

  // The second file has 2 pages, so 1-5 runs past its end. The whole combination fails, and the
  // message starts with that input's name and not the first one's.
  const std::vector<CombineInput> too_far{{"a.pdf", blank_pdf(3), std::nullopt}, {"b.pdf", blank_pdf(2), "1-5"}};
  const auto failed = combine_into_new_document(kClock, too_far, {});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(std::holds_alternative<EngineError::Print>(failed.error().kind()));
  EXPECT_TRUE(failed.error().describe().starts_with("b.pdf: ")) << failed.error().describe();
}

TEST(CombineIntoNewDocument, AShortPasswordListOpensTheLaterInputsWithoutOne) {
  QUIRELET_REQUIRE_QPDF();
  const auto locked = testing::run_qpdf("--encrypt secret secret 256 --", blank_pdf(1).span());
  ASSERT_EQ(locked.exit_code, 0) << locked.messages;
  const base::SharedBytes encrypted(locked.output);

  // The password belongs to the first input only: the second, encrypted one is opened without.
  const std::vector<CombineInput> inputs{{"plain.pdf", blank_pdf(2), std::nullopt},
                                         {"locked.pdf", encrypted, std::nullopt}};
  // Passwords are matched to inputs by position. A list shorter than the inputs is allowed, and
  // the inputs beyond its end count as having none.
  const auto failed = combine_into_new_document(kClock, inputs, {std::string("secret")});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().describe().starts_with("couldn't use locked.pdf: ")) << failed.error().describe();

  // The empty first entry holds the place of the plain file, so the password reaches the second: 2
  // + 1 pages.
  const auto opened = combine_into_new_document(kClock, inputs, {std::nullopt, std::string("secret")});
  ASSERT_TRUE(opened) << opened.error().describe();
  expect_qpdf_clean(*opened);
  EXPECT_EQ(reopen(*opened).pages, 3U);
}

}  // namespace
}  // namespace quirelet::engine
