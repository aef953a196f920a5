// Exporting the field values of the corpus form with the most data fields as XFDF, FDF and CSV, and
// importing the XFDF and FDF files back into a fresh copy of the form.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/xfdf/readers.hpp"
#include "quirelet/xfdf/writers.hpp"

namespace {

using namespace quirelet;

// Picks the corpus form with the most data-carrying fields, then times writing its values in three
// formats and reading two of them back. The choice is made once, on first use, and shared by the
// benchmarks as raw bytes that each one opens for itself. A field count of zero stands for
// "nothing found" and leads to a skipped benchmark. The small BM_ functions select a format by
// number and leave the work to export_format and import_format.
struct LargestForm {
  std::vector<std::uint8_t> bytes;
  std::size_t fields = 0;
};

// Turns a failed load into an empty optional, so callers need one test; on success the document is
// moved out of the load result.
std::optional<cos::CosDocument> open(const std::vector<std::uint8_t>& bytes) {
  auto loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!loaded) return std::nullopt;
  return std::move(*loaded);
}

const LargestForm& largest_form() {
  static const LargestForm form = [] {
    LargestForm best;
    const std::filesystem::path folder = std::filesystem::path(QUIRELET_CORPUS_DIR) / "forms";
    // A missing folder returns the empty form, whose count of zero the callers test.
    if (!std::filesystem::is_directory(folder)) return best;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const auto doc = open(bytes);
      if (!doc) continue;
      // Buttons and signatures carry no data; count the fields that do.
      std::size_t fields = 0;
      for (const forms::FormField& field : forms::collect_fields(*doc))
        fields += field.kind != forms::FieldKind::PushButton && field.kind != forms::FieldKind::Signature ? 1 : 0;
      // The comparison is strict, so among equal counts the first one met stays, and directory
      // order is unspecified. The bytes are moved last, when doc is no longer read.
      if (fields > best.fields) best = {std::move(bytes), fields};
    }
    return best;
  }();
  return form;
}

void export_format(benchmark::State& state, int format) {
  const LargestForm& form = largest_form();
  // No form found and a form that does not open both end as an empty optional, so one test covers
  // them.
  const auto doc = form.fields == 0 ? std::nullopt : open(form.bytes);
  if (!doc) {
    state.SkipWithError("no form in the corpus");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    // 0 selects XFDF, 1 selects FDF and any other number the field values; BM_ExportCsv passes 3.
    // The document is const, so the iterations can share it.
    const auto out = format == 0   ? xfdf::XfdfExport(*doc, true, true, "form.pdf")
                     : format == 1 ? xfdf::FdfExport(*doc, true, true, "form.pdf")
                                   : xfdf::FieldValuesExport(*doc, 3);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["fields"] = static_cast<double>(form.fields);
  state.counters["bytes"] = static_cast<double>(bytes);
}

void import_format(benchmark::State& state, int format) {
  const LargestForm& form = largest_form();
  const auto doc = form.fields == 0 ? std::nullopt : open(form.bytes);
  if (!doc) {
    state.SkipWithError("no form in the corpus");
    return;
  }
  // Written once before timing, from the same form it is later read into, so the names in the file
  // come from the fields being filled. Here any format but 0 means FDF.
  const auto file =
      format == 0 ? xfdf::XfdfExport(*doc, false, true, "form.pdf") : xfdf::FdfExport(*doc, false, true, "form.pdf");
  for (auto _ : state) {
    // Importing changes the document, so each pass starts from a new clone; the time to clone is
    // therefore included in the result.
    cos::CosDocument copy = doc->clone();
    const auto report = xfdf::FormDataImport(copy, file);
    benchmark::DoNotOptimize(report.has_value());
  }
  state.counters["fields"] = static_cast<double>(form.fields);
}

void BM_ExportXfdf(benchmark::State& state) {
  export_format(state, 0);
}
void BM_ExportFdf(benchmark::State& state) {
  export_format(state, 1);
}
void BM_ExportCsv(benchmark::State& state) {
  export_format(state, 3);
}
void BM_ImportXfdf(benchmark::State& state) {
  import_format(state, 0);
}
void BM_ImportFdf(benchmark::State& state) {
  import_format(state, 1);
}

BENCHMARK(BM_ExportXfdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXfdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFdf)->Unit(benchmark::kMillisecond);

}  // namespace
