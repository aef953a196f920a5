// The export writers on a synthetic model: 100 pages, each with forty paragraphs of a few
// hundred bytes and a six-by-four table, laid out and written as DOCX, RTF and HTML.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "quirelet/export/block_layout.hpp"
#include "quirelet/export/export_writers.hpp"

namespace {

using namespace quirelet::export_;

// Builds one page model in memory and times four consumers of it: the block layout alone, then the
// DOCX, RTF and HTML writers. The benchmarks call synthetic_model before their timing loop, so
// building the 6,400 text runs is not measured. The writers take the same page vector as the
// layout does, not its result, so no benchmark depends on another having run.
std::vector<ExportPage> synthetic_model() {
  std::vector<ExportPage> pages(100);
  const std::string words = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor. ";
  for (ExportPage& page : pages) {
    page.size.width = 612;
    page.size.height = 792;
    for (int i = 0; i < 40; ++i) {
      ExportTextRun t;
      // Three copies of the 80-byte sentence plus "<&>" give 243 bytes; the three final characters
      // make the HTML and DOCX writers meet text that must be escaped in markup.
      t.text = words + words + words + "<&>";
      t.rect.x0 = 72;
      t.rect.x1 = 540;
      // Baselines step down by 12 with boxes 10 high, leaving a gap of 2 between lines. The last
      // one, i = 39, spans 282 to 292, clear of the table that starts at 200.
      t.rect.y1 = 760 - 12.0 * i;
      t.rect.y0 = t.rect.y1 - 10;
      t.font_size = i == 0 ? 20 : 10;
      page.runs.push_back(t);
    }
    for (int row = 0; row < 6; ++row) {
      for (int column = 0; column < 4; ++column) {
        ExportTextRun cell;
        cell.text = "cell " + std::to_string(row * 4 + column);
        // Columns start at 72, 192, 312 and 432 and are 40 wide, so a gap of 80 separates
        // neighbouring cells on a row.
        cell.rect.x0 = 72 + 120.0 * column;
        cell.rect.x1 = cell.rect.x0 + 40;
        cell.rect.y1 = 200 - 14.0 * row;
        cell.rect.y0 = cell.rect.y1 - 10;
        cell.font_size = 10;
        page.runs.push_back(cell);
      }
    }
  }
  return pages;
}

void BM_LayoutBlocks(benchmark::State& state) {
  const auto pages = synthetic_model();
  for (auto _ : state) benchmark::DoNotOptimize(layout_export_blocks(pages));
}
BENCHMARK(BM_LayoutBlocks)->Unit(benchmark::kMillisecond);

void BM_ExportDocx(benchmark::State& state) {
  const auto pages = synthetic_model();
  for (auto _ : state) benchmark::DoNotOptimize(export_docx(pages, "title"));
}
BENCHMARK(BM_ExportDocx)->Unit(benchmark::kMillisecond);

void BM_ExportRtf(benchmark::State& state) {
  const auto pages = synthetic_model();
  for (auto _ : state) benchmark::DoNotOptimize(export_rtf(pages));
}
BENCHMARK(BM_ExportRtf)->Unit(benchmark::kMillisecond);

void BM_ExportHtml(benchmark::State& state) {
  const auto pages = synthetic_model();
  for (auto _ : state) benchmark::DoNotOptimize(export_html(pages, "title"));
}
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond);

}  // namespace
