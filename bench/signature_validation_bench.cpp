// Validating every signature of the corpus's signed file with the most signatures, as the engine
// does after each edit, undo or change of the trusted certificates: with a fresh cache every time
// (as on opening) and with the document's warm cache (every later validation). And the search
// for document time-stamps alone, which looks at every live object of the document when nothing
// is cached, in the corpus's largest file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/sign/signature_validation.hpp"
#include "quirelet/sign/timestamp_search.hpp"

namespace {

using namespace quirelet;

// Picks two corpus files and times signature work on them. One search loads each file of the
// signed folder and keeps the one with the most signed reports; the other keeps the largest PDF by
// size. Each result sits in a function-local static, so the search runs once, outside the timed
// loops, and the benchmarks that use it share it by const reference. An empty document means
// nothing usable was found, and each benchmark must check for that before dereferencing it.
struct SignedFile {
  std::filesystem::path path;
  std::vector<std::uint8_t> bytes;
  std::optional<cos::CosDocument> document;
  std::size_t signatures = 0;
};

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The cache is local to the call, so choosing a file leaves nothing warm for the benchmarks.
std::size_t signed_reports(const cos::CosDocument& document, std::span<const std::uint8_t> bytes) {
  sign::ValidationCache cache;
  const auto reports = sign::validate_signatures(document, bytes, {}, cache);
  return static_cast<std::size_t>(std::ranges::count_if(reports, &sign::SignatureReport::is_signed));
}

const SignedFile& most_signed_file() {
  static const SignedFile file = [] {
    SignedFile best;
    const std::filesystem::path folder = std::filesystem::path(QUIRELET_CORPUS_DIR) / "signed";
    // With the error code, a missing folder gives an empty loop instead of an exception, and the
    // benchmarks then skip.
    std::error_code error;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) paths.push_back(entry.path());
    // Directory order is unspecified. Sorting makes the choice repeatable when two files tie on
    // both signatures and size, as the earlier path is then kept.
    std::ranges::sort(paths);
    for (const auto& path : paths) {
      std::vector<std::uint8_t> bytes = read_bytes(path);
      auto loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
      if (!loaded) continue;
      const std::size_t count = signed_reports(*loaded, bytes);
      // More signatures win, then more bytes. Files with 2 signatures in 40 KB, 3 in 10 KB and 3
      // in 25 KB leave the last one chosen. The count > 0 test keeps unsigned files out, since
      // best starts at 0 signatures and would otherwise tie with them.
      if (count > best.signatures || (count == best.signatures && count > 0 && bytes.size() > best.bytes.size())) {
        best = SignedFile{path, std::move(bytes), std::move(*loaded), count};
      }
    }
    return best;
  }();
  return file;
}

const SignedFile& largest_file() {
  static const SignedFile file = [] {
    std::filesystem::path largest;
    std::uintmax_t size = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QUIRELET_CORPUS_DIR, error)) {
      // The extension must match exactly, so a name ending in .PDF is passed over.
      if (entry.path().extension() != ".pdf" || !entry.is_regular_file()) continue;
      if (entry.file_size() > size) {
        size = entry.file_size();
        largest = entry.path();
      }
    }
    // Signatures are not counted here, so the 0 is a filler, and the time-stamp benchmarks set
    // their own label and counter instead of calling label().
    SignedFile found{largest, read_bytes(largest), std::nullopt, 0};
    auto loaded = cos::load_document(base::SharedBytes(found.bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (loaded) found.document = std::move(*loaded);
    return found;
  }();
  return file;
}

// True means the run is already marked as skipped and the caller must return at once, before it
// touches file.document.
bool skip_without_file(benchmark::State& state, const SignedFile& file) {
  if (file.document) return false;
  state.SkipWithError("no signed file in the corpus");
  return true;
}

void label(benchmark::State& state, const SignedFile& file) {
  state.SetLabel(file.path.filename().string());
  state.counters["signatures"] = static_cast<double>(file.signatures);
  state.counters["bytes"] = static_cast<double>(file.bytes.size());
}

void BM_ValidateWithFreshCache(benchmark::State& state) {
  const SignedFile& file = most_signed_file();
  if (skip_without_file(state, file)) return;
  for (auto _ : state) {
    // Built inside the loop, so every iteration starts cold and the cache's own construction and
    // destruction are timed too.
    sign::ValidationCache cache;
    benchmark::DoNotOptimize(sign::validate_signatures(*file.document, file.bytes, {}, cache));
  }
  label(state, file);
}

void BM_ValidateWithWarmCache(benchmark::State& state) {
  const SignedFile& file = most_signed_file();
  if (skip_without_file(state, file)) return;
  sign::ValidationCache cache;
  // Fills the cache before the loop starts the timer; without this call the first iteration would
  // be a cold one.
  benchmark::DoNotOptimize(sign::validate_signatures(*file.document, file.bytes, {}, cache));
  for (auto _ : state) benchmark::DoNotOptimize(sign::validate_signatures(*file.document, file.bytes, {}, cache));
  label(state, file);
}

void BM_TimestampSearchWithFreshCache(benchmark::State& state) {
  const SignedFile& file = largest_file();
  if (skip_without_file(state, file)) return;
  for (auto _ : state) {
    sign::ValidationCache cache;
    benchmark::DoNotOptimize(sign::search_document_timestamps(*file.document, cache));
  }
  state.SetLabel(file.path.filename().string());
  // The number of objects lets the time be read against the size of the document.
  state.counters["objects"] = static_cast<double>(file.document->object_numbers().size());
}

void BM_TimestampSearchWithWarmCache(benchmark::State& state) {
  const SignedFile& file = largest_file();
  if (skip_without_file(state, file)) return;
  sign::ValidationCache cache;
  benchmark::DoNotOptimize(sign::search_document_timestamps(*file.document, cache));
  for (auto _ : state) benchmark::DoNotOptimize(sign::search_document_timestamps(*file.document, cache));
  state.SetLabel(file.path.filename().string());
}

BENCHMARK(BM_ValidateWithFreshCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateWithWarmCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimestampSearchWithFreshCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimestampSearchWithWarmCache)->Unit(benchmark::kMicrosecond);

}  // namespace
