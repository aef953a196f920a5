// The worker pool draws and extracts exactly what the caller's own thread does: the first pages
// of a spread of corpus documents through a pool of three workers (one shared parse, render
// caches kept across jobs) and through inline mode (a fresh cache per job).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "quirelet/render/page_text.hpp"
#include "quirelet/render/render_service.hpp"
#include "render_service_fixture.hpp"

namespace quirelet::render {
namespace {

std::map<std::pair<std::uint64_t, bool>, RenderResult> run_all(RenderService& service,
                                                               const std::vector<RenderRequest>& requests) {
  service.schedule(requests);
  std::map<std::pair<std::uint64_t, bool>, RenderResult> by_request;
  for (RenderResult& result : test::collect(service, requests.size())) {
    const auto key = std::pair{result.request.page, result.request.text};
    by_request.emplace(key, std::move(result));
  }
  return by_request;
}

TEST(RenderServiceCorpus, PoolAndInlineModeGiveTheSameResults) {
  QUIRELET_REQUIRE_CORPUS();
  const std::vector<std::filesystem::path> pdfs = testing::corpus_pdfs();
  const std::size_t step = std::max<std::size_t>(pdfs.size() / 8, 1);
  std::vector<RenderRequest> requests;
  for (std::uint64_t page = 0; page < 3; ++page) {
    requests.push_back(test::pixmap_request(page, 0.5F));
    requests.push_back(test::text_request(page));
  }
  for (std::size_t i = 0; i < pdfs.size(); i += step) {
    SCOPED_TRACE(pdfs[i].string());
    const base::SharedBytes bytes(testing::read_file(pdfs[i]));
    const auto pool = create_render_state(bytes, 3, {}, false);
    const auto inline_service = create_render_state(bytes, 3, {}, true);
    const auto pooled = run_all(*pool, requests);
    const auto direct = run_all(*inline_service, requests);
    ASSERT_EQ(pooled.size(), requests.size());
    ASSERT_EQ(direct.size(), requests.size());
    for (const auto& [key, result] : pooled) {
      const RenderResult& other = direct.at(key);
      EXPECT_EQ(result.error, other.error) << "page " << key.first + 1;
      EXPECT_EQ(result.width, other.width) << "page " << key.first + 1;
      EXPECT_EQ(result.height, other.height) << "page " << key.first + 1;
      EXPECT_TRUE(result.pixels == other.pixels) << "page " << key.first + 1;
      EXPECT_EQ(result.text != nullptr, other.text != nullptr);
      if (result.text && other.text) {
        EXPECT_TRUE(*result.text == *other.text) << "page " << key.first + 1;
      }
    }
  }
}

}  // namespace
}  // namespace quirelet::render
