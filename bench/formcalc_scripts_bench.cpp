// Running a form's FormCalc calculate scripts: every one of the corpus form that has the most, and those
// of a made-up table form whose total and row sums are FormCalc, each script parsed and run over
// a fresh scripting host as the worker does (without its thread).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "quirelet/cos/document.hpp"
#include "quirelet/js/formcalc.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/script_nodes.hpp"

namespace {

using namespace quirelet;

std::optional<xfa::ScriptNodeTree> tree_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto document = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!document) return std::nullopt;
  auto packets = xfa::read_xfa_packets(*document);
  if (!packets || !*packets) return std::nullopt;
  auto parsed = xfa::parse_xfa_template((*packets)->xml);
  if (!parsed) return std::nullopt;
  const auto data = xfa::parse_xfa_datasets((*packets)->xml);
  return xfa::build_script_node_tree(parsed->xfa_template, data ? &*data : nullptr, {});
}

std::int64_t calculate_count(const xfa::ScriptNodeTree& tree);

// Of the corpus's XFA forms, the one with the most FormCalc calculate scripts.
std::optional<xfa::ScriptNodeTree> corpus_tree() {
  std::optional<xfa::ScriptNodeTree> best;
  const std::filesystem::path xfa_dir = std::filesystem::path(QUIRELET_CORPUS_DIR) / "xfa";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(xfa_dir, error)) {
    if (entry.path().extension() != ".pdf") continue;
    auto tree = tree_of(entry.path());
    if (tree && (!best || calculate_count(*tree) > calculate_count(*best))) best = std::move(tree);
  }
  return best;
}

// A table of `rows` rows, each with two numeric fields and a calculated line total, and a grand
// total over all rows.
xfa::ScriptNodeTree table_tree(int rows) {
  std::string body = "<subform name=\"form1\"><subform name=\"Table\">";
  body += "<subform name=\"Row\"><occur initial=\"" + std::to_string(rows) +
          "\" max=\"-1\"/>"
          "<field name=\"Qty\"><ui><numericEdit/></ui><value><integer>3</integer></value></field>"
          "<field name=\"Price\"><ui><numericEdit/></ui><value><decimal>2.5</decimal></value></field>"
          "<field name=\"Line\"><ui><numericEdit/></ui><calculate><script>Qty * Price</script></calculate></field>"
          "</subform></subform>"
          "<field name=\"Total\"><calculate><script>var s = 0 foreach r in (Table.Row[*]) do "
          "s = s + r.Qty * r.Price endfor s</script></calculate></field></subform>";
  auto parsed = xfa::parse_xfa_template(
      "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template "
      "xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">" +
      body + "</template></xdp:xdp>");
  return parsed ? xfa::build_script_node_tree(parsed->xfa_template, nullptr, {}) : xfa::ScriptNodeTree{};
}

// Runs every FormCalc calculate script; gives how many ran without an error.
std::int64_t run_calculates(const xfa::ScriptNodeTree& tree) {
  std::int64_t succeeded = 0;
  for (const xfa::XfaScriptEntry& entry : tree.scripts) {
    if (!entry.is_formcalc || entry.activity != "calculate") continue;
    auto script = js::parse_formcalc(entry.code);
    if (!script) continue;
    js::XfaScriptHost host = js::new_xfa_script_host(tree.root, entry.som_path, {});
    js::FormCalcContext context =
        js::new_formcalc_context(host, {"calculate", entry.som_path, "", ""}, 100'000, 64, std::nullopt);
    auto flow = js::formcalc_eval(context, script->statements);
    benchmark::DoNotOptimize(flow);
    if (flow) ++succeeded;
  }
  return succeeded;
}

std::int64_t calculate_count(const xfa::ScriptNodeTree& tree) {
  std::int64_t count = 0;
  for (const xfa::XfaScriptEntry& entry : tree.scripts) count += entry.is_formcalc && entry.activity == "calculate";
  return count;
}

void BM_CorpusFormCalculates(benchmark::State& state) {
  const auto tree = corpus_tree();
  if (!tree || calculate_count(*tree) == 0) {
    state.SkipWithError("no corpus form has a FormCalc calculate script");
    return;
  }
  std::int64_t succeeded = 0;
  for (auto _ : state) succeeded = run_calculates(*tree);
  state.counters["calculates"] = static_cast<double>(calculate_count(*tree));
  state.counters["succeeded"] = static_cast<double>(succeeded);
  state.counters["scripts"] = static_cast<double>(tree->scripts.size());
}
BENCHMARK(BM_CorpusFormCalculates)->Unit(benchmark::kMillisecond);

void BM_TableFormCalculates(benchmark::State& state) {
  const xfa::ScriptNodeTree tree = table_tree(static_cast<int>(state.range(0)));
  std::int64_t succeeded = 0;
  for (auto _ : state) succeeded = run_calculates(tree);
  state.counters["calculates"] = static_cast<double>(calculate_count(tree));
  state.counters["succeeded"] = static_cast<double>(succeeded);
  state.SetItemsProcessed(state.iterations() * calculate_count(tree));
}
BENCHMARK(BM_TableFormCalculates)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
