// PDF/A verification and conversion of the largest files of the corpus's pdfa theme, each
// loaded once; the conversion works on a fresh copy per iteration and includes the full save.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/preflight/convert.hpp"
#include "quirelet/preflight/verify.hpp"

namespace {

using namespace quirelet;

// Picks its inputs from the corpus manifest while static objects are initialised, then registers a
// verify and a convert benchmark for each. Both load their file before the timed loop.
// Verification reads that one document again and again, whereas conversion changes its document
// and so needs a clone per iteration. Without a manifest no rows are found and nothing is
// registered.
constexpr std::size_t kFiles = 3;

std::vector<std::filesystem::path> largest_pdfa_files() {
  const std::filesystem::path corpus = QUIRELET_CORPUS_DIR;
  std::ifstream manifest(corpus / "manifest.tsv");
  std::vector<std::pair<std::uint64_t, std::filesystem::path>> rows;
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // Wrapping the sixth column in commas matches whole tags only: "scan,pdfa" becomes
    // ",scan,pdfa," and matches, while "pdfa2" does not. Rows with fewer than six columns are
    // skipped before that column is read.
    if (fields.size() < 6 || ("," + fields[5] + ",").find(",pdfa,") == std::string::npos) continue;
    std::error_code ec;
    const auto size = std::filesystem::file_size(corpus / fields[0], ec);
    // A listed file whose size can't be read, for example because it is absent, is left out
    // without an exception.
    if (!ec) rows.emplace_back(size, corpus / fields[0]);
  }
  // Pairs compare by size first, so the largest come first and equal sizes fall back to the path.
  std::ranges::sort(rows, std::greater{});
  std::vector<std::filesystem::path> files;
  for (std::size_t i = 0; i < rows.size() && i < kFiles; ++i) files.push_back(rows[i].second);
  return files;
}

std::optional<cos::CosDocument> load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto doc = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, 1ULL << 30);
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

void BM_VerifyPdfa(benchmark::State& state, std::filesystem::path file) {
  const auto doc = load(file);
  if (!doc) return state.SkipWithError("unreadable");
  for (auto _ : state) benchmark::DoNotOptimize(preflight::verify_pdfa(*doc, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void BM_ConvertAndSave(benchmark::State& state, std::filesystem::path file) {
  const auto doc = load(file);
  if (!doc) return state.SkipWithError("unreadable");
  for (auto _ : state) {
    // Cloning is timed along with converting and saving.
    cos::CosDocument work = doc->clone();
    auto converted = preflight::convert_to_pdfa(work, false);
    if (!converted) return state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(cos::save_document(work, {}));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

// The initialiser exists for its side effect: the names depend on the manifest, so registration
// has to happen at run time, before the benchmarks are started.
const bool kRegistered = [] {
  for (const std::filesystem::path& file : largest_pdfa_files()) {
    const std::string name = file.filename().string();
    benchmark::RegisterBenchmark(("verify/" + name).c_str(), BM_VerifyPdfa, file)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("convert_save/" + name).c_str(), BM_ConvertAndSave, file)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
