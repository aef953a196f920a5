// The text of every page of the corpus's largest text documents, a page job at a time; every text
// job loads its fonts and resources in a cache of its own, whatever render cache the worker holds.
// One thread, processor time beside wall time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "largest_text_documents.hpp"
#include "quirelet/render/page_job.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirelet;

void BM_TextJobsOfTheLargestTextDocuments(benchmark::State& state) {
  const auto files = bench::largest_text_documents(3);
  if (files.empty()) return state.SkipWithError("the corpus has no text documents");
  std::vector<std::shared_ptr<const pdf_syntax::SyntaxDocument>> documents;
  for (const fs::path& file : files) {
    auto document = render::open_syntax_document(bench::read_file_bytes(file), {});
    if (!document) return state.SkipWithError("a corpus document did not open");
    documents.push_back(std::move(document));
  }
  const auto settings = render::make_interpreter_settings({}, false);
  std::size_t pages = 0;
  for (auto _ : state) {
    pages = 0;
    for (const auto& document : documents) {
      pdf_raster::RenderCache worker_cache = pdf_raster::new_render_cache();
      for (std::uint64_t page = 0; page < document->pages().size(); ++page) {
        render::RenderRequest request;
        request.page = page;
        request.text = true;
        benchmark::DoNotOptimize(render::run_page_job(*document, worker_cache, settings, request));
        ++pages;
      }
    }
  }
  state.counters["pages"] = static_cast<double>(pages);
}

BENCHMARK(BM_TextJobsOfTheLargestTextDocuments)->Unit(benchmark::kMillisecond)->Threads(1);

}  // namespace
