// A sample of the corpus through RenderDocument: every page drawn at a low resolution and its
// text extracted, without a contained crash, with opaque pixmaps of the planned size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/render/page_job.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render {
namespace {

// Every n-th corpus file, and at most this many pages of each, keep the sanitizer run short.
constexpr std::size_t kFileStride = 20;
constexpr std::size_t kMaxPages = 12;

bool is_crash(const std::optional<std::string>& error) {
  return error &&
         (error->starts_with("renderer crashed on page ") || error->starts_with("text extraction crashed on page "));
}

bool all_opaque(const RenderResult& result) {
  for (const std::uint32_t pixel : result.pixels) {
    if (reinterpret_cast<const std::uint8_t*>(&pixel)[3] != 255) return false;
  }
  return true;
}

TEST(PageJobCorpus, DrawsAndReadsEveryPageOfASample) {
  QUIRELET_REQUIRE_CORPUS();
  const auto root = *testing::corpus_dir();
  const auto passwords = testing::corpus_passwords();
  const auto files = testing::corpus_pdfs();
  std::size_t pages_done = 0;
  for (std::size_t index = 0; index < files.size(); index += kFileStride) {
    const auto& path = files[index];
    const auto relative = std::filesystem::relative(path, root).string();
    SCOPED_TRACE(relative);
    RenderOpenOptions options;
    if (const auto it = passwords.find(relative); it != passwords.end()) {
      options.password = std::make_shared<const std::string>(it->second);
    }
    auto document = RenderDocument::open(base::SharedBytes(testing::read_file(path)), options);
    if (!document.is_parsed()) continue;  // damaged beyond the parser: every job says so
    const std::size_t pages = std::min(document.parsed()->pages().size(), kMaxPages);
    for (std::size_t page = 0; page < pages; ++page) {
      RenderRequest request;
      request.page = page;
      request.scale = 0.2F;
      const auto drawn = document.run_job(request);
      EXPECT_FALSE(is_crash(drawn.error)) << *drawn.error;
      if (!drawn.error) {
        EXPECT_EQ(drawn.pixels.size(), std::size_t{drawn.width} * drawn.height);
        EXPECT_TRUE(all_opaque(drawn)) << "page " << page + 1;
      }
      request.text = true;
      const auto read = document.run_job(request);
      EXPECT_FALSE(is_crash(read.error)) << *read.error;
      EXPECT_TRUE(read.error || read.text) << "page " << page + 1;
      ++pages_done;
    }
  }
  EXPECT_GT(pages_done, 0U);
}

}  // namespace
}  // namespace quirelet::render
