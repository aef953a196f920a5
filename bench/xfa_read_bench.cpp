// Reading the XFA form of the largest corpus form: joining its packets, parsing the template
// and reading the datasets; and refusing a text of three million nodes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/template.hpp"

namespace {

using namespace quirelet;

// Times the XFA parsers on a real form and on a huge generated one. The real text is read from one
// fixed corpus file before the loop; a file that does not load or has no packets gives an empty
// string, which skips the run.
std::string largest_form_xml() {
  const std::filesystem::path path = std::filesystem::path(QUIRELET_CORPUS_DIR) / "xfa/pikepdf_form_210966.pdf";
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto document = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!document) return {};
  auto packets = xfa::read_xfa_packets(*document);
  return packets && *packets ? (*packets)->xml : std::string();
}

void BM_LargestFormTemplateAndDatasets(benchmark::State& state) {
  const std::string xml = largest_form_xml();
  if (xml.empty()) {
    state.SkipWithError("the corpus form is not available");
    return;
  }
  for (auto _ : state) {
    auto parsed = xfa::parse_xfa_template(xml);
    auto data = xfa::parse_xfa_datasets(xml);
    benchmark::DoNotOptimize(parsed);
    benchmark::DoNotOptimize(data);
  }
  // The text counts once per iteration although both parsers are given it, so the rate is for the
  // pair together.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_LargestFormTemplateAndDatasets)->Unit(benchmark::kMillisecond);

void BM_ThreeMillionNodesRefused(benchmark::State& state) {
  std::string huge = "<template><subform>";
  // Four bytes a node makes about 12 MB of text, built before the timed loop.
  for (int i = 0; i < 3'000'000; ++i) huge += "<a/>";
  huge += "</subform></template>";
  // The result is not inspected, so a parser that began to accept this text would show up here
  // only as a change in time.
  for (auto _ : state) benchmark::DoNotOptimize(xfa::parse_xfa_template(huge));
}
BENCHMARK(BM_ThreeMillionNodesRefused)->Unit(benchmark::kMillisecond);

}  // namespace
