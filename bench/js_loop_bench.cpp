// A 10-million-iteration loop in the scripting host, whose engine counts every iteration and
// checks its call depth, time and memory, and the same loop in the packaged engine without any
// of these hooks (bench_js_loop_plain); the ratio of the two is the cost of the limits. Also the
// whole run of every script of the corpus form that carries the most field scripts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/form_updates.hpp"
#include "quirelet/js/script_engine.hpp"

namespace {

constexpr const char* kLoop = "var n = 0; for (var i = 0; i < 10000000; i++) { n += i; } n";

void BM_LoopWithLimitHooks(benchmark::State& state) {
  const quirelet::js::ScriptLimits limits{20'000'000, 256, 60'000, std::uint64_t{256} << 20};
  for (auto _ : state) {
    const auto outcome = quirelet::js::start_script_engine(kLoop, quirelet::js::console_event(), {}, {}, {}, limits);
    if (outcome.result != "49999995000000") state.SkipWithError("the loop did not finish");
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_LoopWithLimitHooks)->Unit(benchmark::kMillisecond);

// Opening the form and running every field's calculate, format, keystroke and validate script
// with the session's script host, as filling the fields would. The form is chosen by the number
// of its field scripts, not by its size: the biggest scripted files of the corpus are manuals
// whose scripts sit on buttons and none on fields.
void BM_RunAllScriptsOfTheLargestScriptedForm(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::path(QUIRELET_CORPUS_DIR) / "forms/deb-tl-latex-extra_gh-eforms.pdf";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    state.SkipWithError("the corpus is not here");
    return;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    quirelet::engine::Engine engine;
    const auto id = engine.open_bytes("form.pdf", quirelet::base::SharedBytes(bytes), std::nullopt);
    if (!id) {
      state.SkipWithError("the form does not open");
      return;
    }
    quirelet::engine::DocumentSession& session = *engine.find(*id);
    quirelet::cos::CosDocument work = quirelet::engine::clone_cos_document(*session.document);
    quirelet::engine::SessionScriptHost host(quirelet::engine::gather_script_document_info(work, session.display_name));
    const std::vector<quirelet::forms::FormField> fields = quirelet::forms::collect_fields(work);
    std::size_t runs = 0;
    for (const quirelet::forms::FormField& field : fields) {
      const std::string value = field.values.empty() ? std::string() : field.values.front();
      using Kind = quirelet::forms::FieldEventKind;
      for (const auto& [kind, script] :
           {std::pair{Kind::Keystroke, field.keystroke_script}, std::pair{Kind::Validate, field.validate_script},
            std::pair{Kind::Calculate, field.calculate_script}, std::pair{Kind::Format, field.format_script}}) {
        if (!script) continue;
        benchmark::DoNotOptimize(host.run(kind, *script, field, value, fields));
        ++runs;
      }
    }
    benchmark::DoNotOptimize(quirelet::forms::recalculate_fields(work, host));
    if (runs == 0) state.SkipWithError("the form ran no field script");
    state.counters["scripts"] = static_cast<double>(runs);
  }
}
BENCHMARK(BM_RunAllScriptsOfTheLargestScriptedForm)->Unit(benchmark::kMillisecond);

// The biggest XFA form of the corpus whose scripts run when it opens; empty without the corpus.
const quirelet::base::SharedBytes& largest_scripted_xfa_form() {
  static const quirelet::base::SharedBytes chosen = [] {
    std::vector<std::uint8_t> best;
    const std::filesystem::path folder = std::filesystem::path(QUIRELET_CORPUS_DIR) / "xfa";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() != ".pdf") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.size() <= best.size()) continue;
      quirelet::engine::Engine engine;
      const auto id = engine.open_bytes("form.pdf", quirelet::base::SharedBytes(bytes), std::nullopt);
      if (id && engine.find(*id)->script_state) best = std::move(bytes);
    }
    return quirelet::base::SharedBytes(std::move(best));
  }();
  return chosen;
}

// Opening that form with its initialize, docReady and calculate scripts run (argument 1) or not
// (argument 0); the difference is what the scripts cost.
void BM_OpenTheLargestScriptedXfaForm(benchmark::State& state) {
  const quirelet::base::SharedBytes& bytes = largest_scripted_xfa_form();
  if (bytes.empty()) {
    state.SkipWithError("no scripted XFA form in the corpus");
    return;
  }
  for (auto _ : state) {
    quirelet::engine::Engine engine;
    engine.javascript_off = state.range(0) == 0;
    const auto id = engine.open_bytes("form.pdf", bytes, std::nullopt);
    if (!id) {
      state.SkipWithError("the form does not open");
      return;
    }
    benchmark::DoNotOptimize(id);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_OpenTheLargestScriptedXfaForm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
