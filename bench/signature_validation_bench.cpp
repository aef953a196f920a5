// Validating every signature of the corpus's signed file with the most signatures, as the engine
// does after each edit, undo or change of the trusted certificates: with a fresh cache every time
// (as on opening) and with the document's warm cache (every later validation).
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

namespace {

using namespace quirelet;

struct SignedFile {
  std::filesystem::path path;
  std::vector<std::uint8_t> bytes;
  std::optional<cos::CosDocument> document;
  std::size_t signatures = 0;
};

std::size_t signed_reports(const cos::CosDocument& document, std::span<const std::uint8_t> bytes) {
  sign::ValidationCache cache;
  const auto reports = sign::validate_signatures(document, bytes, {}, cache);
  return static_cast<std::size_t>(std::ranges::count_if(reports, &sign::SignatureReport::is_signed));
}

const SignedFile& most_signed_file() {
  static const SignedFile file = [] {
    SignedFile best;
    const std::filesystem::path folder = std::filesystem::path(QUIRELET_CORPUS_DIR) / "signed";
    std::error_code error;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) paths.push_back(entry.path());
    std::ranges::sort(paths);
    for (const auto& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      auto loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
      if (!loaded) continue;
      const std::size_t count = signed_reports(*loaded, bytes);
      if (count > best.signatures || (count == best.signatures && count > 0 && bytes.size() > best.bytes.size())) {
        best = SignedFile{path, std::move(bytes), std::move(*loaded), count};
      }
    }
    return best;
  }();
  return file;
}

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
    sign::ValidationCache cache;
    benchmark::DoNotOptimize(sign::validate_signatures(*file.document, file.bytes, {}, cache));
  }
  label(state, file);
}

void BM_ValidateWithWarmCache(benchmark::State& state) {
  const SignedFile& file = most_signed_file();
  if (skip_without_file(state, file)) return;
  sign::ValidationCache cache;
  benchmark::DoNotOptimize(sign::validate_signatures(*file.document, file.bytes, {}, cache));
  for (auto _ : state) benchmark::DoNotOptimize(sign::validate_signatures(*file.document, file.bytes, {}, cache));
  label(state, file);
}

BENCHMARK(BM_ValidateWithFreshCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateWithWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace
