// Object parser throughput on about 8 MiB of generated PDF objects: page-like dictionaries,
// number arrays, literal and hex strings, names with escapes, references and streams.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/cos/parser.hpp"

namespace {

using quirelet::base::SharedBytes;
using quirelet::cos::CosCursor;
using quirelet::cos::LengthResolver;

constexpr std::size_t kTargetSize = 8u << 20;

struct Corpus {
  SharedBytes file;                    // "N 0 obj ... endobj" objects one after another
  std::vector<std::uint64_t> offsets;  // where each object starts
  std::size_t stream_bytes = 0;        // how much of the file is stream data
};

class Generator {
 public:
  std::uint32_t next(std::uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % n;
  }
  std::string real() { return std::to_string(next(2000)) + "." + std::to_string(next(1000)); }

  // One direct value; containers nest a few levels deep.
  void value(std::string& out, int depth) {
    static const char* const kNames[] = {"Type", "Page", "Font", "Resources", "MediaBox", "Annots", "A#20B", "Kids"};
    switch (next(depth < 3 ? 9 : 6)) {
      case 0: out += std::to_string(next(100000)); break;
      case 1: out += real(); break;
      case 2: out += std::to_string(1 + next(5000)) + " 0 R"; break;
      case 3:
        out += "/";
        out += kNames[next(8)];
        break;
      case 4: out += "(Text \\(nested\\) with \\101 escapes and a line\\\n continued)"; break;
      case 5: out += "<48656C6C6F20576F726C64>"; break;
      case 6:
        out += "[";
        for (std::uint32_t i = 0, n = 2 + next(8); i < n; ++i) {
          value(out, depth + 1);
          out += " ";
        }
        out += "]";
        break;
      default:
        out += "<<";
        for (std::uint32_t i = 0, n = 2 + next(6); i < n; ++i) {
          out += " /";
          out += kNames[next(8)];
          out += std::to_string(i) + " ";
          value(out, depth + 1);
        }
        out += " >>";
        break;
    }
  }

 private:
  std::uint32_t state_ = 20261217;
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus out;
    Generator gen;
    std::string text = "%PDF-1.7\n";
    text.reserve(kTargetSize + 4096);
    for (int number = 1; text.size() < kTargetSize; ++number) {
      out.offsets.push_back(text.size());
      text += std::to_string(number) + " 0 obj\n";
      if (number % 4 == 0) {
        std::string data;
        for (std::uint32_t i = 0, n = 200 + gen.next(2000); i < n; ++i) data += static_cast<char>('A' + gen.next(26));
        text += "<< /Length " + std::to_string(data.size()) + " /Filter /FlateDecode >>\nstream\r\n" + data +
                "\r\nendstream\n";
        out.stream_bytes += data.size();
      } else {
        gen.value(text, 0);
        text += "\n";
      }
      text += "endobj\n";
    }
    out.file = SharedBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    return out;
  }();
  return c;
}

// Every object through parse_indirect_object, stream data pointing into the shared file.
void BM_ParseIndirectObjects(benchmark::State& state) {
  const Corpus& c = corpus();
  const LengthResolver no_lengths;
  for (auto _ : state) {
    for (const std::uint64_t offset : c.offsets) {
      auto object = quirelet::cos::parse_indirect_object(c.file.span(), offset, &c.file, no_lengths);
      benchmark::DoNotOptimize(object);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.file.size()));
}
BENCHMARK(BM_ParseIndirectObjects)->Unit(benchmark::kMillisecond);

// The same objects with every /Length missing, so each stream end is found by the search.
void BM_ParseIndirectObjectsSearchingEndstream(benchmark::State& state) {
  const Corpus& c = corpus();
  std::string text(c.file.span().begin(), c.file.span().end());
  for (std::size_t at = text.find("/Length "); at != std::string::npos; at = text.find("/Length ", at)) {
    text.replace(at, 8, "/Lxngth ");
  }
  const SharedBytes file(std::vector<std::uint8_t>(text.begin(), text.end()));
  const LengthResolver no_lengths;
  for (auto _ : state) {
    for (const std::uint64_t offset : c.offsets) {
      auto object = quirelet::cos::parse_indirect_object(file.span(), offset, &file, no_lengths);
      benchmark::DoNotOptimize(object);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ParseIndirectObjectsSearchingEndstream)->Unit(benchmark::kMillisecond);

// Direct objects only (the stream-free objects read back to back), as an object stream holds them.
void BM_ParseDirectObjects(benchmark::State& state) {
  Generator gen;
  std::string text;
  while (text.size() < kTargetSize) {
    gen.value(text, 0);
    text += "\n";
  }
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  for (auto _ : state) {
    CosCursor cursor(bytes);
    while (!cursor.at_end()) {
      auto object = quirelet::cos::parse_object(cursor);
      benchmark::DoNotOptimize(object);
      cursor.skip_whitespace();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseDirectObjects)->Unit(benchmark::kMillisecond);

// One dictionary with 200,000 distinct keys: must stay linear, not quadratic.
void BM_ParseHugeDictionary(benchmark::State& state) {
  std::string text = "<<";
  for (int i = 0; i < 200000; ++i) text += " /Key" + std::to_string(i) + " " + std::to_string(i);
  text += " >>";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  for (auto _ : state) {
    CosCursor cursor(bytes);
    auto object = quirelet::cos::parse_object(cursor);
    benchmark::DoNotOptimize(object);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseHugeDictionary)->Unit(benchmark::kMillisecond);

}  // namespace
