// Page text queries on a dense synthetic page (60 lines of 80 characters, mixed Latin and Greek):
// a find runs once per page of a document, so its cost per page is what the find bar waits on.
#include <benchmark/benchmark.h>

#include <string>

#include "quirelet/base/utf.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace {

using namespace quirelet::render;

PageText dense_page() {
  const std::u32string words[] = {U"Lorem", U"ipsum", U"dolor", U"Σίσυφος", U"amet,", U"consectetur", U"ΟΔΟΣ"};
  PageText page;
  std::size_t next_word = 0;
  for (std::uint32_t line = 0; line < 60; ++line) {
    float x = 0;
    while (x < 80) {
      bool first = true;
      for (const char32_t c : words[next_word++ % std::size(words)]) {
        std::string text;
        quirelet::base::append_utf8(text, c);
        page.chars.push_back({std::move(text), x, line * 12.0F, x + 0.9F, line * 12.0F + 10.0F});
        page.line_ids.push_back(line);
        page.space_before.push_back(first && x > 0);
        first = false;
        x += 1;
      }
      x += 1;
    }
  }
  return page;
}

void BM_FindIgnoringCase(benchmark::State& state) {
  const PageText page = dense_page();
  for (auto _ : state) benchmark::DoNotOptimize(page.find("Dolor Σίσυφος", false, false));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_FindIgnoringCase);

void BM_FindMatchingCaseWholeWord(benchmark::State& state) {
  const PageText page = dense_page();
  for (auto _ : state) benchmark::DoNotOptimize(page.find("ipsum", true, true));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_FindMatchingCaseWholeWord);

void BM_SelectedTextWholePage(benchmark::State& state) {
  const PageText page = dense_page();
  for (auto _ : state) benchmark::DoNotOptimize(selected_text(page, 0, page.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_SelectedTextWholePage);

}  // namespace
