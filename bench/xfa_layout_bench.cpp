// Laying out the largest XFA form of the corpus (the one with the longest packet text whose
// template reads): the whole layout run, with the pages it makes as a counter so the cost per
// page can be read off.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/layout.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/template.hpp"

namespace {

using namespace quirelet;

// Finds the form to lay out, then times its layout. The search goes through the manifest's rows
// tagged xfa, loads each file and keeps the longest packet text whose template parses. The
// benchmark parses that text once before the loop, so an iteration covers the layout and the count
// of its items. An empty xml means no form was found, and the run is skipped.
struct CorpusForm {
  std::string file;
  std::string xml;
};

CorpusForm largest_form() {
  const std::filesystem::path corpus(QUIRELET_CORPUS_DIR);
  std::ifstream manifest(corpus / "manifest.tsv");
  CorpusForm best;
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    // The added commas make the search match whole tags: "forms,xfa" becomes ",forms,xfa," and
    // matches, while "xfa2" does not.
    if (cells.size() < 6 || ("," + cells[5] + ",").find(",xfa,") == std::string::npos) continue;
    std::ifstream in(corpus / cells[0], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto document = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!document) continue;
    auto packets = xfa::read_xfa_packets(*document);
    // The cheap length test comes before the template parse, so only a text longer than the best
    // so far is parsed.
    if (!packets || !*packets || (*packets)->xml.size() <= best.xml.size()) continue;
    if (xfa::parse_xfa_template((*packets)->xml)) best = {cells[0], (*packets)->xml};
  }
  return best;
}

void BM_LayOutLargestCorpusForm(benchmark::State& state) {
  const CorpusForm corpus_form = largest_form();
  const std::string& xml = corpus_form.xml;
  if (xml.empty()) {
    state.SkipWithError("the corpus is not available");
    return;
  }
  // Dereferenced below without a check, because largest_form returns a text only after this same
  // parse has succeeded on it.
  const auto parsed = xfa::parse_xfa_template(xml);
  const std::optional<xfa::XfaDataTree> data = xfa::parse_xfa_datasets(xml);
  std::size_t pages = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    auto form = xfa::layout_template_pages(parsed->xfa_template, data ? &*data : nullptr);
    if (!form) {
      state.SkipWithError(form.error().fmt().c_str());
      return;
    }
    pages = form->pages.size();
    // Reset each time, so the counter holds the items of one layout and not a sum over iterations.
    items = 0;
    for (const auto& page : form->pages) items += page.items.size();
    benchmark::DoNotOptimize(form);
  }
  state.SetLabel(corpus_form.file);
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["items"] = static_cast<double>(items);
  // An inverted rate, giving seconds per page: 40 pages over 10 iterations in 2 s is 200 pages a
  // second, shown as 0.005.
  state.counters["per_page"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayOutLargestCorpusForm)->Unit(benchmark::kMillisecond);

}  // namespace
