// One hundred page rotations applied through the engine's edit path, one undo step each, then the
// document saved, against `qpdf --rotate=+90:1-z` on the same file in the same run. The file is
// the largest PDF of the corpus (QUIRELET_CORPUS overrides the corpus folder). Each side is timed
// from reading the file to the written output; `vs_qpdf` is our time over qpdf's median time and
// `edit_ms` the mean time of one rotation, the session's derived state rebuilt after it. One
// iteration each: every edit rebuilds the inspection of the whole file, seconds on the largest.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/engine.hpp"

namespace {

namespace fs = std::filesystem;
using quirelet::engine::EditOperation;

constexpr std::uint64_t kRotations = 100;

fs::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

std::optional<fs::path> largest_corpus_pdf() {
  std::error_code error;
  std::optional<fs::path> largest;
  std::uintmax_t largest_size = 0;
  for (fs::recursive_directory_iterator it(corpus_dir(), error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file() || it->path().extension() != ".pdf") continue;
    const std::uintmax_t size = it->file_size(error);
    if (!error && size > largest_size) {
      largest_size = size;
      largest = it->path();
    }
  }
  return largest;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path scratch_file(const char* name) {
  return fs::temp_directory_path() / name;
}

// Wall seconds of one qpdf run, or none when qpdf is missing or fails.
std::optional<double> time_qpdf(const fs::path& input) {
  const std::string command = "qpdf --rotate=+90:1-z '" + input.string() + "' '" +
                              scratch_file("engine_rotations_qpdf.pdf").string() + "' >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // qpdf exits 3 when it wrote the file with warnings.
  if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) return std::nullopt;
  return took.count();
}

std::optional<double> median_qpdf_seconds(const fs::path& input) {
  std::vector<double> runs;
  for (int run = 0; run < 3; ++run) {
    const auto seconds = time_qpdf(input);
    if (!seconds) return std::nullopt;
    runs.push_back(*seconds);
  }
  std::ranges::sort(runs);
  return runs[1];
}

enum class SaveKind { Incremental, FullRewrite };

void rotations_then_save(benchmark::State& state, SaveKind kind) {
  const auto input = largest_corpus_pdf();
  if (!input) {
    state.SkipWithError("no corpus PDF found");
    return;
  }
  const auto qpdf_seconds = median_qpdf_seconds(*input);
  double ours_total = 0;
  double edits_total = 0;
  std::uint64_t pages = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    quirelet::engine::Engine engine;
    const auto id =
        engine.open_bytes(input->filename().string(), quirelet::base::SharedBytes(read_file(*input)), std::nullopt);
    if (!id) {
      state.SkipWithError("the engine could not open the file");
      return;
    }
    pages = engine.find(*id)->inspection.pages.size();
    const auto edits_start = std::chrono::steady_clock::now();
    for (std::uint64_t step = 0; step < kRotations; ++step) {
      const auto applied = quirelet::engine::apply_session_edit(
          engine, *id, EditOperation::RotatePages{{step % std::max<std::uint64_t>(pages, 1)}, 90});
      if (!applied) {
        state.SkipWithError(("rotation failed: " + applied.error().describe()).c_str());
        return;
      }
    }
    edits_total += std::chrono::duration<double>(std::chrono::steady_clock::now() - edits_start).count();
    const auto saved = kind == SaveKind::Incremental ? engine.document_bytes(*id) : engine.save_rewritten(*id);
    if (!saved) {
      state.SkipWithError(("saving failed: " + saved.error().describe()).c_str());
      return;
    }
    std::ofstream(scratch_file("engine_rotations_ours.pdf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(saved->span().data()), static_cast<std::streamsize>(saved->size()));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ours_total += took.count();
  }
  state.SetLabel(input->filename().string());
  state.counters["pages"] = static_cast<double>(pages);
  if (state.iterations() > 0) {
    state.counters["edit_ms"] = edits_total * 1000 / static_cast<double>(state.iterations() * kRotations);
  }
  if (qpdf_seconds && state.iterations() > 0) {
    state.counters["qpdf_s"] = *qpdf_seconds;
    state.counters["vs_qpdf"] = ours_total / static_cast<double>(state.iterations()) / *qpdf_seconds;
  }
}

void BM_RotationsThenIncrementalSave(benchmark::State& state) {
  rotations_then_save(state, SaveKind::Incremental);
}
void BM_RotationsThenFullRewrite(benchmark::State& state) {
  rotations_then_save(state, SaveKind::FullRewrite);
}

BENCHMARK(BM_RotationsThenIncrementalSave)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RotationsThenFullRewrite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
