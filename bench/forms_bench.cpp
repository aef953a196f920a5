// Reading every field of the corpus form with the most text fields and filling each of its text
// fields, against qpdf describing the same form as JSON (`qpdf --json --json-key=acroform`);
// and redrawing the appearance of every field of that form.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/form_updates.hpp"

namespace {

using namespace quirelet;

// Chooses the corpus form with the most text fields and times four jobs on it: reading the fields,
// filling the text ones, redrawing the appearances, and having the qpdf program describe the file.
// The choice is made once and kept with both its bytes, for the in-process benchmarks, and its
// path, for the external command. The in-process loops reopen the document from those bytes on
// every pass, so edits do not carry over and parsing is part of each time. If no form was found
// the field count is zero and the benchmarks are skipped.
struct LargestForm {
  std::filesystem::path path;
  std::vector<std::uint8_t> bytes;
  std::size_t fields = 0;
  std::size_t text_fields = 0;
};

// Gives an empty optional when loading fails; the selection loop uses that to pass over files that
// are not readable documents.
std::optional<cos::CosDocument> open(const std::vector<std::uint8_t>& bytes) {
  auto loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!loaded) return std::nullopt;
  return std::move(*loaded);
}

const LargestForm& largest_form() {
  static const LargestForm form = [] {
    LargestForm best;
    const std::filesystem::path folder = std::filesystem::path(QUIRELET_CORPUS_DIR) / "forms";
    if (!std::filesystem::is_directory(folder)) return best;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const auto doc = open(bytes);
      if (!doc) continue;
      // The form with the most text fields to fill, then the most fields.
      const auto fields = forms::collect_fields(*doc);
      const auto text = static_cast<std::size_t>(std::count_if(
          fields.begin(), fields.end(), [](const forms::FormField& f) { return f.kind == forms::FieldKind::Text; }));
      // Text fields decide first and the total breaks ties: 12 text of 25 fields beats 12 of 20,
      // but 11 of 90 does not. A form without text fields can still win on its total.
      if (text > best.text_fields || (text == best.text_fields && fields.size() > best.fields))
        best = {entry.path(), std::move(bytes), fields.size(), text};
    }
    return best;
  }();
  return form;
}

void BM_ReadAndFillLargestForm(benchmark::State& state) {
  const LargestForm& form = largest_form();
  if (form.fields == 0) {
    state.SkipWithError("no corpus form");
    return;
  }
  forms::NoScriptRunner runner;
  std::size_t text_fields = 0;
  for (auto _ : state) {
    // The dereferences below carry no check: they rest on these same bytes having opened when the
    // form was chosen.
    auto doc = open(form.bytes);
    const auto fields = forms::collect_fields(*doc);
    // Cleared on each pass so that the label shows the count of one pass, not a sum over the
    // iterations.
    text_fields = 0;
    for (const auto& field : fields) {
      if (field.kind != forms::FieldKind::Text) continue;
      benchmark::DoNotOptimize(forms::set_field_values(*doc, field, forms::FieldValue::Text{"42"}, runner));
      ++text_fields;
    }
    // Runs once after all the fields are set, so its cost is spread over the whole form and not
    // paid per field.
    benchmark::DoNotOptimize(forms::recalculate_fields(*doc, runner));
  }
  state.SetLabel(form.path.filename().string() + ": " + std::to_string(form.fields) + " fields, " +
                 std::to_string(text_fields) + " text");
}
BENCHMARK(BM_ReadAndFillLargestForm)->Unit(benchmark::kMillisecond);

void BM_RedrawEveryFieldOfLargestForm(benchmark::State& state) {
  const LargestForm& form = largest_form();
  if (form.fields == 0) {
    state.SkipWithError("no corpus form");
    return;
  }
  std::size_t drawn = 0;
  for (auto _ : state) {
    auto doc = open(form.bytes);
    drawn = 0;
    for (const auto& field : forms::collect_fields(*doc)) {
      benchmark::DoNotOptimize(forms::build_widget_appearance(*doc, field.name));
      ++drawn;
    }
  }
  // The rate flag divides the total by the elapsed time and the invert flag turns that into
  // seconds per field. With 200 fields, 10 iterations and 4 seconds, 2,000 / 4 is 500 per second,
  // shown as 0.002. The count covers one pass, hence the multiplication by the iterations. Opening
  // and collecting are included in the time.
  state.counters["per_field"] = benchmark::Counter(static_cast<double>(drawn) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(form.path.filename().string() + ": " + std::to_string(drawn) + " fields redrawn");
}
BENCHMARK(BM_RedrawEveryFieldOfLargestForm)->Unit(benchmark::kMillisecond);

// Opens and collects just as the fill and redraw benchmarks do first, so it shows how much of
// their time is reading.
void BM_ReadLargestForm(benchmark::State& state) {
  const LargestForm& form = largest_form();
  if (form.fields == 0) {
    state.SkipWithError("no corpus form");
    return;
  }
  for (auto _ : state) {
    auto doc = open(form.bytes);
    benchmark::DoNotOptimize(forms::collect_fields(*doc));
  }
}
BENCHMARK(BM_ReadLargestForm)->Unit(benchmark::kMillisecond);

void BM_QpdfJsonLargestForm(benchmark::State& state) {
  const LargestForm& form = largest_form();
  if (form.fields == 0 || !std::filesystem::exists("/usr/bin/qpdf")) {
    state.SkipWithError("no corpus form or no qpdf");
    return;
  }
  // Output and errors are discarded so that terminal writing does not count. Starting a shell and
  // a process does count, and since the work happens in a child process, wall time is the figure
  // to compare.
  const std::string command = "/usr/bin/qpdf --json --json-key=acroform '" + form.path.string() + "' > /dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_QpdfJsonLargestForm)->Unit(benchmark::kMillisecond);

}  // namespace
