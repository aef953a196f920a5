// The renderer's tolerant inflater against zlib on well-formed data (where the filter chain
// would use zlib and the tolerant decoder only ever sees damaged streams): about 8 MiB of
// content-stream-like text at zlib level 6, and 8 MiB of mixed text and noise.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/pdf-syntax/inflate.hpp"

namespace {

// Generates two repeatable inputs, compresses each to raw deflate with zlib, and times two
// decoders on the same compressed bytes. The fixtures are built on first use and then shared, so
// generation and compression are not timed. Both benchmarks count decompressed bytes, which makes
// their throughput directly comparable.
constexpr std::size_t kPlainSize = 8u << 20;

struct Fixture {
  std::vector<std::uint8_t> plain;
  std::vector<std::uint8_t> raw;  // raw deflate, no zlib header
};

// A linear congruential generator whose state belongs to the caller, so a fixed seed gives the
// same data on every run. The low 8 bits are dropped because they repeat with short periods.
std::uint32_t next(std::uint32_t& state, std::uint32_t n) {
  state = state * 1664525u + 1013904223u;
  return (state >> 8) % n;
}

std::vector<std::uint8_t> content_text() {
  std::string text;
  // A line is at most 96 bytes long, so the spare 256 cover the last one, which may run past the
  // target.
  text.reserve(kPlainSize + 256);
  std::uint32_t state = 20261217;
  static const char* const kWords[] = {"the", "page", "stream", "filter", "object", "value", "quire", "vellum"};
  while (text.size() < kPlainSize) {
    text += "BT /F" + std::to_string(1 + next(state, 4)) + " " + std::to_string(8 + next(state, 6)) + " Tf ";
    text += std::to_string(next(state, 600)) + " " + std::to_string(next(state, 800)) + " Td (";
    for (std::uint32_t w = 0, words = 2 + next(state, 8); w < words; ++w) {
      text += kWords[next(state, 8)];
      text += ' ';
    }
    text += ") Tj ET\n";
  }
  // Cuts the last line wherever it falls, so the plain size is exact.
  text.resize(kPlainSize);
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> mixed_bytes() {
  std::vector<std::uint8_t> out = content_text();
  std::uint32_t state = 7;
  // Decides per 64-byte block: about one in three becomes noise that hardly compresses, the others
  // stay text.
  for (std::size_t i = 0; i < out.size(); i += 64) {
    if (next(state, 3) == 0) {
      for (std::size_t j = i; j < std::min(out.size(), i + 64); ++j)
        out[j] = static_cast<std::uint8_t>(next(state, 256));
    }
  }
  return out;
}

std::vector<std::uint8_t> raw_deflate(const std::vector<std::uint8_t>& data) {
  z_stream zs{};
  // Negative window bits mean raw deflate with a 32 KiB window and no zlib header or checksum. The
  // inflate side must use the same -15.
  deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // The bound is asked for after the init since it depends on the stream's settings. It leaves
  // room for a single deflate call with Z_FINISH to complete.
  std::vector<std::uint8_t> out(deflateBound(&zs, data.size()));
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

const Fixture& fixture(int which) {
  static const Fixture text = [] {
    Fixture f{content_text(), {}};
    f.raw = raw_deflate(f.plain);
    return f;
  }();
  static const Fixture mixed = [] {
    Fixture f{mixed_bytes(), {}};
    f.raw = raw_deflate(f.plain);
    return f;
  }();
  return which == 0 ? text : mixed;
}

void BM_TolerantInflate(benchmark::State& state) {
  const Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The decoder returns a new vector each time, so allocating the output is part of its figure,
    // while the zlib benchmark reuses one buffer.
    std::vector<std::uint8_t> out = quirelet::pdf_syntax::inflate_tolerant(f.raw, UINT64_MAX);
    if (out.size() != f.plain.size()) state.SkipWithError("tolerant inflater lost data");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.plain.size()));
}

void BM_ZlibInflate(benchmark::State& state) {
  const Fixture& f = fixture(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out(f.plain.size());
  for (auto _ : state) {
    z_stream zs{};
    inflateInit2(&zs, -15);
    zs.next_in = const_cast<Bytef*>(f.raw.data());
    zs.avail_in = static_cast<uInt>(f.raw.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    // The output buffer has exactly the plain size, so one call must reach the end of the stream.
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib failed");
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.plain.size()));
}

}  // namespace

// Argument 0 selects the text fixture and 1 the mixed one.
BENCHMARK(BM_TolerantInflate)->Arg(0)->Arg(1)->ArgName("mixed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->ArgName("mixed")->Unit(benchmark::kMillisecond);
