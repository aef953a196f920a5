// Applying a full-page text redaction to every page of the largest corpus text document: one
// mark per page covering its media box, applied in one run with its verification pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/apply.hpp"

namespace {

using namespace quirelet;

// The text document with the most pages, by the corpus manifest's page column.
std::optional<std::vector<std::uint8_t>> largest_text_document() {
  const std::filesystem::path corpus(QUIRELET_CORPUS_DIR);
  std::ifstream manifest(corpus / "manifest.tsv");
  if (!manifest) return std::nullopt;
  std::string line;
  // The first line holds the column names and is dropped, so it never competes as a document.
  std::getline(manifest, line);
  std::string best;
  long best_pages = 0;
  while (std::getline(manifest, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    // The page count is the seventh cell, so a shorter row is passed over before cells[6] is read.
    if (cells.size() < 7 || !cells[0].starts_with("text/")) continue;
    const long pages = std::strtol(cells[6].c_str(), nullptr, 10);
    // The comparison is strict: of two documents with equal counts the earlier row stays, and a
    // count that strtol reads as 0 is never chosen.
    if (pages > best_pages) {
      best = cells[0];
      best_pages = pages;
    }
  }
  if (best.empty()) return std::nullopt;
  std::ifstream in(corpus / best, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every page gets one Redact annotation over its whole media box.
cos::CosDocument marked_on_every_page(const std::vector<std::uint8_t>& bytes) {
  auto loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
  cos::CosDocument document = std::move(*loaded);
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(document)) {
    cos::CosDictionary annot;
    annot.set("Type", cos::CosObject::new_name("Annot"));
    annot.set("Subtype", cos::CosObject::new_name("Redact"));
    // One fixed rectangle serves every page, so no page's own box has to be looked up; it covers a
    // box whose coordinates stay within 10000 units of the origin on either side.
    annot.set("Rect", cos::CosObject(cos::CosArray{cos::CosObject(-10000), cos::CosObject(-10000),
                                                   cos::CosObject(10000), cos::CosObject(10000)}));
    annot.set("IC", cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(0)}));
    const std::uint32_t number = document.add_object(std::move(annot));
    // The page is changed in a copy and stored back under its own number, so references to it from
    // the page tree still hold.
    cos::CosObject object = *document.get_object(page.id.number);
    cos::CosDictionary* dict = object.as_dictionary();
    if (dict == nullptr) continue;
    dict->set("Annots", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{number, 0})}));
    document.replace_object(page.id.number, std::move(object));
  }
  return document;
}

void BM_RedactEveryPage(benchmark::State& state) {
  const auto bytes = largest_text_document();
  if (!bytes) {
    state.SkipWithError("no corpus text folder");
    return;
  }
  // Loading and marking happen once, ahead of the loop, and stay out of the measured time.
  const cos::CosDocument marked = marked_on_every_page(*bytes);
  const std::size_t pages = pagetree::flatten_page_tree(marked).size();
  for (auto _ : state) {
    // Applying changes the document it is given, so each iteration starts from a fresh clone with
    // its marks still in place; the cloning is part of the measured time.
    cos::CosDocument copy = marked.clone();
    const auto applied = redact::apply_redactions(copy, std::nullopt);
    if (!applied) state.SkipWithError(applied.error().describe().c_str());
    benchmark::DoNotOptimize(copy.next_number());
  }
  state.counters["pages"] = static_cast<double>(pages);
  // The rate is pages handled per second, and kInvert turns it into seconds per page: 500 pages
  // over 4 iterations in 10 s give 200 per second, shown as 0.005 s.
  state.counters["per_page"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RedactEveryPage)->Unit(benchmark::kMillisecond);

}  // namespace
