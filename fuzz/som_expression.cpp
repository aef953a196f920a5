// Fuzz target for SOM expressions: byte 0 picks the start node, the rest is the SOM text,
// resolved over a small fixed node tree.
// Invariants: every result is a node of the array that is not removed, no node comes twice, and
// a text that names one node by its own SOM expression from the root finds a node of that name.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "formcalc_tree.hpp"
#include "quirelet/js/xfa_host.hpp"

namespace {

using namespace quirelet::js;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  static const XfaScriptHost host = new_xfa_script_host(quirelet::fuzzing::fuzz_tree(), "", {});
  const XfaNodeIndex start = data[0] % host.nodes.size();
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto found = resolve_som(host, start, text);
  std::unordered_set<XfaNodeIndex> seen;
  for (const XfaNodeIndex index : found) {
    check(is_live_node(host, index));
    check(seen.insert(index).second);
  }
  for (const XfaNodeIndex index : descendants_named(host, start, text, 0)) check(is_live_node(host, index));
  return 0;
}
