// Decoding the corpus's largest DCT, JPX and CCITT images through the renderer's filter chain,
// in megabytes of decoded samples per second. The corpus files whose manifest themes name an
// image codec are searched once for their largest image of each kind that decodes.
//
// With QUIRELET_IMAGE_BENCH_FILE set to a PDF file, one more benchmark decodes every DCT and
// CCITT image of that file, which bench/image_codecs_bench.sh compares with pdfimages.
// Benchmarks skip themselves when the corpus is absent.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirelet::pdf_syntax;

fs::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

quirelet::base::SharedBytes read_file(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  std::vector<std::uint8_t> bytes(error ? 0 : size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return quirelet::base::SharedBytes(std::move(bytes));
}

// The image codec that decodes a stream last, if any.
std::optional<FilterKind> last_codec(const SyntaxDict& dict) {
  std::optional<SyntaxName> name = dict.get_name("Filter");
  if (!name) {
    const std::optional<SyntaxArray> filters = dict.get_array("Filter");
    if (!filters) return std::nullopt;
    SyntaxArrayIter it = filters->iter();
    while (std::optional<SyntaxName> next = it.next_name()) name = next;
  }
  if (!name) return std::nullopt;
  const std::optional<FilterKind> kind = filter_kind_from_name(name->bytes());
  if (kind == FilterKind::DCT || kind == FilterKind::JPX || kind == FilterKind::CCITTFax) return kind;
  return std::nullopt;
}

// What the image decoder would pass: the size, depth and, for device spaces, the components.
ImageDecodeParams params_of(const SyntaxDict& dict) {
  ImageDecodeParams params;
  params.width = dict.get_u32("Width").value_or(0);
  params.height = dict.get_u32("Height").value_or(0);
  params.bits_per_component = dict.get_u8("BitsPerComponent");
  if (const std::optional<SyntaxName> space = dict.get_name("ColorSpace")) {
    if (*space == "DeviceGray") params.components = 1;
    if (*space == "DeviceRGB") params.components = 3;
    if (*space == "DeviceCMYK") params.components = 4;
  }
  return params;
}

struct Candidate {
  fs::path file;
  SyntaxObjectId id;
  std::uint64_t decoded_bytes = 0;
};

// Every image of `file` that `keep` accepts and that decodes, with its decoded size.
template <class Keep>
std::vector<Candidate> images_of(const fs::path& file, Keep keep) {
  std::vector<Candidate> found;
  auto document = SyntaxDocument::open(read_file(file), {});
  if (!document) return found;
  for (const auto& [id, entry] : document->xref()->map->entries()) {
    const std::optional<SyntaxStream> stream = document->context().resolve_stream(id);
    if (!stream) continue;
    const std::optional<SyntaxName> subtype = stream->dict.get_name("Subtype");
    if (!subtype || *subtype != "Image") continue;
    const std::optional<FilterKind> kind = last_codec(stream->dict);
    if (!kind || !keep(*kind)) continue;
    const auto decoded = decode_filter_chain(*stream, params_of(stream->dict), kNoDecodeLimit);
    if (decoded) found.push_back({file, id, decoded->data.size()});
  }
  return found;
}

// The largest decodable image of each codec among the corpus files whose themes name one.
const std::map<FilterKind, Candidate>& largest_images() {
  static const std::map<FilterKind, Candidate> largest = [] {
    std::map<FilterKind, Candidate> out;
    std::ifstream manifest(corpus_dir() / "manifest.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
      std::vector<std::string> cells;
      std::stringstream fields(line);
      for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
      if (cells.size() < 6) continue;
      const std::string themes = "," + cells[5] + ",";
      if (themes.find(",ccitt,") == std::string::npos && themes.find(",dct,") == std::string::npos &&
          themes.find(",jpx,") == std::string::npos) {
        continue;
      }
      const fs::path file = corpus_dir() / cells[0];
      auto document = SyntaxDocument::open(read_file(file), {});
      if (!document) continue;
      for (const auto& [id, entry] : document->xref()->map->entries()) {
        const std::optional<SyntaxStream> stream = document->context().resolve_stream(id);
        if (!stream) continue;
        const std::optional<FilterKind> kind = last_codec(stream->dict);
        if (!kind) continue;
        const auto decoded = decode_filter_chain(*stream, params_of(stream->dict), kNoDecodeLimit);
        if (decoded && decoded->data.size() > out[*kind].decoded_bytes)
          out[*kind] = Candidate{file, id, decoded->data.size()};
      }
    }
    return out;
  }();
  return largest;
}

// Decodes the given images of one file over and over.
void decode_images(benchmark::State& state, const fs::path& file, const std::vector<SyntaxObjectId>& ids) {
  auto document = SyntaxDocument::open(read_file(file), {});
  if (!document) {
    state.SkipWithError("the file does not open");
    return;
  }
  std::vector<SyntaxStream> streams;
  for (const SyntaxObjectId id : ids) {
    if (auto stream = document->context().resolve_stream(id)) streams.push_back(std::move(*stream));
  }
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    for (const SyntaxStream& stream : streams) {
      auto decoded = decode_filter_chain(stream, params_of(stream.dict), kNoDecodeLimit);
      if (!decoded) {
        state.SkipWithError("an image no longer decodes");
        return;
      }
      bytes += decoded->data.size();
      benchmark::DoNotOptimize(decoded);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetLabel(fs::relative(file, corpus_dir()).string());
}

void largest_of(benchmark::State& state, FilterKind kind) {
  if (!fs::exists(corpus_dir() / "manifest.tsv")) {
    state.SkipWithError("no corpus");
    return;
  }
  const auto& largest = largest_images();
  const auto found = largest.find(kind);
  if (found == largest.end() || found->second.decoded_bytes == 0) {
    state.SkipWithError("the corpus has no such image");
    return;
  }
  decode_images(state, found->second.file, {found->second.id});
}

BENCHMARK_CAPTURE(largest_of, DCT, FilterKind::DCT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(largest_of, JPX, FilterKind::JPX)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(largest_of, CCITT, FilterKind::CCITTFax)->Unit(benchmark::kMillisecond);

// The file the comparison script names: all its DCT and CCITT images, as pdfimages decodes them.
const bool kFileBenchmark = [] {
  const char* file = std::getenv("QUIRELET_IMAGE_BENCH_FILE");
  if (file == nullptr) return false;
  std::vector<SyntaxObjectId> ids;
  for (const Candidate& c :
       images_of(file, [](FilterKind k) { return k == FilterKind::DCT || k == FilterKind::CCITTFax; })) {
    ids.push_back(c.id);
  }
  benchmark::RegisterBenchmark("file_images", [path = fs::path(file), ids](benchmark::State& state) {
    decode_images(state, path, ids);
  })->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
