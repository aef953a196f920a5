// Decoding every JBIG2 stream of the corpus (the PDF streams with their globals and the raw
// streams) with parse_image and decode_page. Reports pixels decoded per second.
// `bench_jbig2 --dump DIR` writes the streams as files instead (NAME.jb2 and NAME.glob), so
// that jbig2_bench.sh can time jbig2dec on exactly the same input.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../lib/jbig2/tests/corpus_streams.hpp"
#include "quirelet/jbig2/decoder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirelet::jbig2;

fs::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

const corpus::CorpusStreams& streams() {
  static const corpus::CorpusStreams collected = corpus::collect(corpus_dir());
  return collected;
}

// Streams whose page is within the limits and decodes: the others are refused at once and
// would only measure the refusal.
std::vector<const corpus::CorpusStream*> decodable() {
  std::vector<const corpus::CorpusStream*> out;
  for (const corpus::CorpusStream& stream : streams().streams) {
    std::optional<std::span<const std::uint8_t>> globals;
    if (stream.globals) globals = std::span<const std::uint8_t>(*stream.globals);
    if (decode_jbig2(stream.data, globals)) out.push_back(&stream);
  }
  return out;
}

void BM_DecodeCorpus(benchmark::State& state) {
  const std::vector<const corpus::CorpusStream*> selected = decodable();
  if (selected.empty()) {
    state.SkipWithError("no JBIG2 stream in the corpus");
    return;
  }
  std::uint64_t pixels = 0;
  for (auto _ : state) {
    for (const corpus::CorpusStream* stream : selected) {
      std::optional<std::span<const std::uint8_t>> globals;
      if (stream->globals) globals = std::span<const std::uint8_t>(*stream->globals);
      const auto page = decode_jbig2(stream->data, globals);
      benchmark::DoNotOptimize(page);
      if (page) pixels += std::uint64_t{page->width} * page->height;
    }
  }
  state.counters["streams"] = static_cast<double>(selected.size());
  state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeCorpus)->Unit(benchmark::kMillisecond);

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the decodable streams as files named by their order.
int dump(const fs::path& dir) {
  fs::create_directories(dir);
  int index = 0;
  for (const corpus::CorpusStream* stream : decodable()) {
    const std::string stem = (dir / ("stream" + std::to_string(index++))).string();
    write_file(stem + ".jb2", stream->data);
    if (stream->globals) write_file(stem + ".glob", *stream->globals);
  }
  return index > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--dump") return dump(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
