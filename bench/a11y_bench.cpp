// A full accessibility check (every rule, every page) of the largest tagged corpus file, and the
// figure list of the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/a11y/alt.hpp"
#include "quirelet/a11y/check_run.hpp"
#include "quirelet/cos/document.hpp"

namespace {

using namespace quirelet;

// The tagged file with the most bytes, by the corpus manifest's size and themes columns.
std::optional<std::pair<std::string, std::vector<std::uint8_t>>> largest_tagged_document() {
  const std::filesystem::path corpus(QUIRELET_CORPUS_DIR);
  std::ifstream manifest(corpus / "manifest.tsv");
  if (!manifest) return std::nullopt;
  std::string line;
  // The first line holds the column names, so it is read and dropped before the rows.
  std::getline(manifest, line);
  std::string best;
  // Starting at 0 with a strict comparison below means that a row whose size does not parse
  // (strtoll gives 0) never wins, and that the first of two equally large files is kept.
  long long best_size = 0;
  while (std::getline(manifest, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    // The commas put around the themes cell make the search match a whole theme: "forms,tagged"
    // becomes ",forms,tagged," and matches, while "untagged" does not. The count check comes first
    // because cells 1 and 5 are indexed.
    if (cells.size() < 6 || ("," + cells[5] + ",").find(",tagged,") == std::string::npos) continue;
    const long long size = std::strtoll(cells[1].c_str(), nullptr, 10);
    if (size > best_size) {
      best = cells[0];
      best_size = size;
    }
  }
  if (best.empty()) return std::nullopt;
  std::ifstream in(corpus / best, std::ios::binary);
  return std::pair{best, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})};
}

// On failure the benchmark is already marked as skipped with its reason, so callers only have to
// return.
std::optional<cos::CosDocument> load_largest(benchmark::State& state) {
  const auto file = largest_tagged_document();
  if (!file) {
    state.SkipWithError("no corpus manifest");
    return std::nullopt;
  }
  auto loaded = cos::load_document(base::SharedBytes(file->second), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!loaded) {
    state.SkipWithError(("cannot load " + file->first).c_str());
    return std::nullopt;
  }
  state.SetLabel(file->first);
  return std::move(*loaded);
}

void BM_CheckLargestTagged(benchmark::State& state) {
  const auto doc = load_largest(state);
  if (!doc) return;
  a11y::AccessibilityCheckOptions options;
  // The counter is a std::uint8_t, so kRuleCount has to stay at 255 or below; above that n would
  // wrap to 0 and the loop would not end.
  for (std::uint8_t n = 0; n < a11y::kRuleCount; ++n) options.rules.insert(n);
  std::size_t findings = 0;
  for (auto _ : state) {
    // A fresh copy each time, so the object cache starts as cold as after opening.
    const auto copy = cos::load_document(doc->source(), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!copy) {
      state.SkipWithError("cannot load the file again");
      return;
    }
    const auto results = a11y::run_accessibility_check(*copy, options);
    // Reset on each pass, so the counter reports one check's findings and not a sum over the
    // iterations.
    findings = 0;
    for (const auto& result : results) findings += result.findings.size();
    benchmark::DoNotOptimize(findings);
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_CheckLargestTagged)->Unit(benchmark::kMillisecond);

void BM_ListFiguresLargestTagged(benchmark::State& state) {
  const auto doc = load_largest(state);
  if (!doc) return;
  // All iterations share one document, so unlike the check above, later passes can meet objects
  // cached by earlier ones.
  for (auto _ : state) benchmark::DoNotOptimize(a11y::list_figures(*doc).size());
}
BENCHMARK(BM_ListFiguresLargestTagged)->Unit(benchmark::kMillisecond);

}  // namespace
