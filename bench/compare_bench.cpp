// Comparing the two largest text documents of the corpus word by word (text extraction of every
// page included, as the tools run it), against pdftotext of both and `diff` of the outputs in
// the same run; and recognising one US Letter text page drawn at 300 dots per inch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "largest_text_documents.hpp"
#include "quirelet/engine/document_compare.hpp"
#include "quirelet/ocr/recognizer.hpp"
#include "quirelet/render/render_document.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirelet;

void BM_CompareLargestTextDocuments(benchmark::State& state) {
  const auto files = bench::largest_text_documents(2);
  if (files.size() < 2) return state.SkipWithError("the corpus has fewer than two text documents");
  engine::Engine engine;
  // Both documents are opened once before the loop, so reading and opening them is not timed, only
  // the comparison of the two sessions.
  const auto old_id = engine.open_bytes(files[0].filename().string(), bench::read_file_bytes(files[0]), std::nullopt);
  const auto new_id = engine.open_bytes(files[1].filename().string(), bench::read_file_bytes(files[1]), std::nullopt);
  if (!old_id || !new_id) return state.SkipWithError("a corpus document did not open");
  std::size_t changes = 0;
  for (auto _ : state) {
    const auto comparison = engine::compare_session_texts(engine, *old_id, *new_id);
    changes = comparison ? comparison->changes.size() : 0;
    benchmark::DoNotOptimize(changes);
  }
  // The count from the last iteration, shown beside the time so that a change in the result is
  // noticed along with a change in speed.
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_CompareLargestTextDocuments)->Unit(benchmark::kMillisecond);

// Each iteration starts a shell and its child processes, reads both PDFs from disk and rewrites
// the two scratch text files, all of it timed.
void BM_PdftotextAndDiff(benchmark::State& state) {
  const auto files = bench::largest_text_documents(2);
  if (files.size() < 2) return state.SkipWithError("the corpus has fewer than two text documents");
  const fs::path scratch = fs::temp_directory_path();
  // The quotes keep paths with spaces whole, and && runs each step only after the one before
  // succeeded. diff exits with 1 when the texts differ, which is the expected case here, so the
  // closing "true" gives the command a status of 0. Its output is discarded to leave printing out
  // of the time.
  const std::string command = "pdftotext '" + files[0].string() + "' '" + (scratch / "qz-old.txt").string() +
                              "' && pdftotext '" + files[1].string() + "' '" + (scratch / "qz-new.txt").string() +
                              "' && diff '" + (scratch / "qz-old.txt").string() + "' '" +
                              (scratch / "qz-new.txt").string() + "' > /dev/null; true";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_PdftotextAndDiff)->Unit(benchmark::kMillisecond);

// Loading the recognizer, building the PDF and drawing the page all happen before the loop, so the
// time covers recognition alone.
void BM_RecognizeTextPage(benchmark::State& state) {
  auto recognizer = ocr::load_text_recognizer();
  if (!recognizer) return state.SkipWithError(recognizer.error().c_str());
  // Text starts one inch from the left at y = 720 and T* moves down 14 points, so the 40th line
  // sits at 720 - 39 * 14 = 174, still on the 792-point page.
  std::string content = "BT /F1 11 Tf 14 TL 72 720 Td\n";
  for (int line = 0; line < 40; ++line)
    content += "(The keeper writes numbers in his logbook every evening, line " + std::to_string(line) + ") Tj T*\n";
  content += "ET\n";
  // Object 4's /Length is taken from the finished content, so the content must be complete before
  // this string is built. The text has no cross-reference table, so the reader has to locate the
  // objects itself.
  const std::string pdf =
      "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >> endobj\n"
      "4 0 obj << /Length " +
      std::to_string(content.size()) + " >> stream\n" + content +
      "endstream endobj\n5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
      "trailer << /Root 1 0 R >>\n%%EOF\n";
  auto document =
      render::RenderDocument::open(base::SharedBytes(std::vector<std::uint8_t>(pdf.begin(), pdf.end())), {});
  render::RenderRequest request;
  // PDF units are 1/72 inch, so this scale gives 300 dots per inch: 612 by 792 points become 2550
  // by 3300 pixels.
  request.scale = 300.0f / 72.0f;
  const render::RenderResult page = document.run_job(request);
  if (page.pixels.empty()) return state.SkipWithError("the page did not draw");
  const auto bytes = std::as_bytes(std::span(page.pixels));
  // A view of the page's own pixels as plain bytes, not a copy, so page must outlive the loop.
  const std::span<const std::uint8_t> rgba(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::size_t words = 0;
  for (auto _ : state) {
    const auto lines = ocr::recognize_image_text(**recognizer, rgba, page.width, page.height);
    words = 0;
    if (lines) {
      for (const auto& line : *lines) words += line.size();
    }
  }
  state.counters["words"] = static_cast<double>(words);
}
// A fixed three iterations replace the library's own choice of a count, which bounds the run time.
BENCHMARK(BM_RecognizeTextPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
