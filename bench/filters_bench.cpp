// FlateDecode through `filters_decode` against zlib's own uncompress on the same data: about
// 8 MiB of compressible text shaped like page content streams, compressed at level 6.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/filters/filters.hpp"

namespace {

using quirelet::filters::FilterKind;
using quirelet::filters::FilterSpec;

// Generates about 8 MiB of text once, compresses it with zlib, and times decoding it through the
// project's filter chain and through zlib, plus encoding it with the project's own encoder. The
// benchmarks share one read-only fixture, built on the first call and before the timing loop. All
// three report throughput in uncompressed bytes, so their rates can be compared directly.
constexpr std::size_t kPlainSize = 8u << 20;
constexpr std::uint64_t kLimit = 1u << 30;  // the cap stream decoding applies

struct Fixture {
  std::vector<std::uint8_t> plain;
  std::vector<std::uint8_t> compressed;
};

// Text operators with varying numbers, as a page's content stream has them.
const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture out;
    std::string text;
    // The slack holds the record that crosses kPlainSize: a record with its optional rectangle
    // stays under 140 bytes, so the string does not reallocate while it grows.
    text.reserve(kPlainSize + 256);
    std::uint32_t state = 20240601;
    auto next = [&](std::uint32_t n) {
      // A linear congruential generator that relies on unsigned wraparound at 32 bits. The low
      // bits of such a generator repeat quickly, so the result drops eight of them before the
      // modulo. The fixed seed lets repeated runs of one build work on the same text.
      state = state * 1664525u + 1013904223u;
      return (state >> 8) % n;
    };
    static const char* const kWords[] = {"the", "page", "stream", "filter", "object", "value", "quire", "vellum"};
    while (text.size() < kPlainSize) {
      text += "BT /F" + std::to_string(1 + next(4)) + " " + std::to_string(8 + next(6)) + " Tf ";
      text += std::to_string(next(600)) + "." + std::to_string(next(100)) + " " + std::to_string(next(800)) + " Td (";
      // The word count is drawn once, in the initialiser, and lies between 2 and 9.
      for (std::uint32_t w = 0, words = 2 + next(8); w < words; ++w) {
        text += kWords[next(8)];
        text += ' ';
      }
      text += ") Tj ET\n";
      if (next(3) == 0) {
        text += "q " + std::to_string(next(2)) + " 0 0 1 " + std::to_string(next(600)) + " " +
                std::to_string(next(800)) + " cm 0 0 " + std::to_string(next(50)) + " 10 re f Q\n";
      }
    }
    // The loop stops at or past the target, so the last record may be cut in the middle to make
    // the size exact.
    text.resize(kPlainSize);
    out.plain.assign(text.begin(), text.end());
    // compressBound gives the worst case, which is the room compress2 needs. The variable goes in
    // as capacity and comes out as the number of bytes written, and the second resize trims the
    // buffer to that.
    uLongf size = compressBound(static_cast<uLong>(out.plain.size()));
    out.compressed.resize(size);
    compress2(out.compressed.data(), &size, out.plain.data(), static_cast<uLong>(out.plain.size()), 6);
    out.compressed.resize(size);
    return out;
  }();
  return f;
}

void BM_FiltersDecodeFlate(benchmark::State& state) {
  const Fixture& f = fixture();
  const FilterSpec chain[] = {{FilterKind::from_name("FlateDecode"), {}}};
  for (auto _ : state) {
    auto result = quirelet::filters::filters_decode(chain, f.compressed, kLimit);
    // The result is tested before it is dereferenced. The check compares lengths, not contents,
    // which keeps its cost out of the measurement.
    if (!result || result->size() != f.plain.size()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.plain.size()));
  state.counters["ratio"] = static_cast<double>(f.plain.size()) / static_cast<double>(f.compressed.size());
}
BENCHMARK(BM_FiltersDecodeFlate)->Unit(benchmark::kMillisecond);

// zlib's uncompress into a buffer already of the right size: the floor for any inflater.
void BM_ZlibUncompress(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    std::vector<std::uint8_t> out(f.plain.size());
    // Reset on each pass because uncompress overwrites it with the length produced. The
    // zero-filled output vector is also allocated inside the loop, so its cost is part of the
    // time.
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, f.compressed.data(), static_cast<uLong>(f.compressed.size())) != Z_OK) {
      state.SkipWithError("uncompress failed");
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.plain.size()));
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

void BM_FiltersFlateEncode(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    auto encoded = quirelet::filters::filters_flate_encode(f.plain);
    benchmark::DoNotOptimize(encoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.plain.size()));
}
BENCHMARK(BM_FiltersFlateEncode)->Unit(benchmark::kMillisecond);

}  // namespace
