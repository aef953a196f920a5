// New files made from pages of real documents (extracted pages, split parts, files combined with
// page ranges) pass qpdf's check and draw exactly like the pages they came from, both in our
// renderer and in mutool: a page that lost a resource or its boxes on the way draws differently.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxSize = 2 << 20;
constexpr std::size_t kFiles = 4;

// A few small files of several pages from the text and image themes.
std::vector<fs::path> sample() {
  std::vector<fs::path> picked;
  const fs::path corpus = *testing::corpus_dir();
  for (const fs::path& file : testing::corpus_pdfs()) {
    const std::string relative = fs::relative(file, corpus).generic_string();
    if (!relative.starts_with("text/") && !relative.starts_with("images/")) continue;
    if (fs::file_size(file) > kMaxSize) continue;
    picked.push_back(file);
    if (picked.size() == kFiles * 3) break;
  }
  return picked;
}

std::vector<std::uint32_t> render_ours(const base::SharedBytes& bytes, std::uint32_t page) {
  auto document = render::RenderDocument::open(bytes, {});
  render::RenderRequest request;
  request.page = page;
  request.scale = 0.5F;
  const render::RenderResult result = document.run_job(request);
  EXPECT_FALSE(result.error) << *result.error;
  return result.pixels;
}

// The page drawn by mutool as a PPM file, header and pixels together.
std::vector<std::uint8_t> render_mutool(const base::SharedBytes& bytes, std::uint32_t page, const fs::path& folder) {
  const fs::path in = folder / "in.pdf";
  const fs::path out = folder / "page.ppm";
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.span().data()), static_cast<std::streamsize>(bytes.size()));
  fs::remove(out);
  const auto run = testing::run_program(
      {"/usr/bin/mutool", "draw", "-q", "-r", "36", "-o", out.string(), in.string(), std::to_string(page + 1)}, true);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return testing::read_file(out);
}

struct Made {
  std::string what;
  base::SharedBytes bytes;
  std::vector<std::uint32_t> source_pages;  // 0-based, one per page of the new file
};

TEST(NewDocumentsRenderCorpus, NewFilesDrawLikeTheirSourcePages) {
  QUIRELET_REQUIRE_CORPUS();
  QUIRELET_REQUIRE_QPDF();
  if (!fs::exists("/usr/bin/mutool")) GTEST_SKIP() << "mutool is not installed";
  const fs::path folder = fs::temp_directory_path() / ("new-documents-render-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::size_t checked_files = 0;
  for (const fs::path& file : sample()) {
    if (checked_files == kFiles) break;
    SCOPED_TRACE(file.string());
    const base::SharedBytes source(testing::read_file(file));
    Engine engine;
    engine.clock = [] { return std::uint64_t{1700000000}; };
    const auto id = engine.open_bytes(file.filename().string(), source, std::nullopt);
    if (!id || !engine.find(*id)->document) continue;
    const auto pages = static_cast<std::uint32_t>(engine.find(*id)->inspection.pages.size());
    if (pages < 3) continue;
    ++checked_files;

    std::vector<Made> made;
    const auto extracted = engine.extract_pages(*id, {pages - 1, 0});
    ASSERT_TRUE(extracted) << extracted.error().describe();
    made.push_back({"extracted", *extracted, {pages - 1, 0}});
    const auto parts = engine.split_document(*id, AtPages{{pages / 2}});
    ASSERT_TRUE(parts) << parts.error().describe();
    ASSERT_EQ(parts->size(), 2U);
    for (const SplitPart& part : *parts) {
      std::vector<std::uint32_t> from;
      for (auto page = part.first_page; page <= part.last_page; ++page)
        from.push_back(static_cast<std::uint32_t>(page - 1));
      made.push_back({"split part from " + std::to_string(part.first_page), part.bytes, from});
    }
    const auto combined =
        combine_into_new_document(engine.clock, {{"a", source, "2, 1"}, {"b", source, std::to_string(pages)}}, {});
    ASSERT_TRUE(combined) << combined.error().describe();
    made.push_back({"combined", *combined, {1, 0, pages - 1}});

    for (const Made& output : made) {
      SCOPED_TRACE(output.what);
      const auto check = testing::run_qpdf("--check", output.bytes.span(), testing::QpdfOutput::None);
      EXPECT_NE(check.exit_code, 2) << check.messages;
      // Split parts can hold many pages: the first, the last and one between are enough to
      // show a part holds its own pages in order.
      std::vector<std::size_t> compared{0, output.source_pages.size() / 2, output.source_pages.size() - 1};
      for (const std::size_t page : compared) {
        const std::uint32_t from = output.source_pages[page];
        SCOPED_TRACE("page " + std::to_string(page + 1) + " from source page " + std::to_string(from + 1));
        EXPECT_EQ(render_ours(output.bytes, static_cast<std::uint32_t>(page)), render_ours(source, from));
        EXPECT_EQ(render_mutool(output.bytes, static_cast<std::uint32_t>(page), folder),
                  render_mutool(source, from, folder));
      }
    }
  }
  fs::remove_all(folder);
  EXPECT_GT(checked_files, 0U);
}

}  // namespace
}  // namespace quirelet::engine
