// The lines and paragraphs of every page of the largest corpus text document, as the text editor
// analyses them, against pdftotext -layout reading the same file in one run of its own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace {

using namespace quirelet;

// The text document with the most pages, by the corpus manifest's page column.
std::optional<std::filesystem::path> largest_text_document() {
  const std::filesystem::path corpus(QUIRELET_CORPUS_DIR);
  std::ifstream manifest(corpus / "manifest.tsv");
  if (!manifest) return std::nullopt;
  std::string line;
  std::getline(manifest, line);
  std::string best;
  long best_pages = 0;
  while (std::getline(manifest, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 7 || !cells[0].starts_with("text/")) continue;
    const long pages = std::strtol(cells[6].c_str(), nullptr, 10);
    if (pages > best_pages) {
      best = cells[0];
      best_pages = pages;
    }
  }
  if (best.empty()) return std::nullopt;
  return corpus / best;
}

void BM_LinesAndParagraphsOfEveryPage(benchmark::State& state) {
  const auto path = largest_text_document();
  if (!path) {
    state.SkipWithError("the corpus is not there");
    return;
  }
  std::ifstream in(*path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t pages = 0, lines = 0, paragraphs = 0;
  for (auto _ : state) {
    // Loading is part of the run, as it is for pdftotext.
    auto document = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!document) {
      state.SkipWithError("the document does not load");
      return;
    }
    pages = pagetree::flatten_page_tree(*document).size();
    lines = paragraphs = 0;
    for (std::size_t page = 0; page < pages; ++page) {
      const auto found = edit::analyze_page_lines(*document, page);
      if (!found) continue;
      lines += found->size();
      paragraphs += edit::group_lines_into_paragraphs(*found).size();
    }
    benchmark::DoNotOptimize(paragraphs);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["paragraphs"] = static_cast<double>(paragraphs);
}
BENCHMARK(BM_LinesAndParagraphsOfEveryPage)->Unit(benchmark::kMillisecond);

void BM_PdftotextLayout(benchmark::State& state) {
  const auto path = largest_text_document();
  if (!path) {
    state.SkipWithError("the corpus is not there");
    return;
  }
  const std::string command = "/usr/bin/pdftotext -layout '" + path->string() + "' /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("pdftotext failed");
  }
}
BENCHMARK(BM_PdftotextLayout)->Unit(benchmark::kMillisecond);

}  // namespace
