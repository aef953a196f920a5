// Small XFA templates from arbitrary text, parsed and laid out over the datasets the same text
// may hold. Input is capped, and templates whose repeating subforms could multiply into more
// than a few thousand nodes are skipped, so each run stays small; the layout's own limits bound
// the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/layout.hpp"
#include "quirelet/xfa/layout_state.hpp"
#include "quirelet/xfa/template.hpp"

namespace {

using namespace quirelet::xfa;

constexpr std::size_t kMaxInput = 4096;
constexpr double kMaxExpandedNodes = 5000;

// How many nodes the layout could make of these nodes, every repeating subform at its most.
double expanded_nodes(const std::vector<XfaNode>& nodes, double factor) {
  double total = 0;
  for (const XfaNode& node : nodes) {
    if (total > kMaxExpandedNodes) break;
    total += factor;
    if (const XfaSubform* subform = node.subform()) {
      const double repeats =
          static_cast<double>(std::min<std::uint64_t>(subform->occur.max.value_or(kMaxOccurrences), kMaxOccurrences));
      total += expanded_nodes(subform->children, factor * std::max(repeats, 1.0));
    } else if (const XfaArea* area = node.area()) {
      total += expanded_nodes(area->children, factor);
    } else if (const XfaExclGroup* group = node.excl_group()) {
      total += factor * static_cast<double>(group->fields.size());
    }
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = parse_xfa_template(text);
  if (!parsed) return 0;
  const XfaTemplate& xfa_template = parsed->xfa_template;
  double budget = expanded_nodes(xfa_template.root.children, 1);
  if (xfa_template.root.page_set)
    for (const XfaPageArea& area : *xfa_template.root.page_set) budget += expanded_nodes(area.nodes, 1);
  if (budget > kMaxExpandedNodes) return 0;
  const std::optional<XfaDataTree> datasets = parse_xfa_datasets(text);
  const auto form = layout_template_pages(xfa_template, datasets ? &*datasets : nullptr);
  if (!form) return 0;
  if (form->pages.empty() || form->pages.size() > kMaxLayoutPages || form->notes.size() > kMaxLayoutNotes)
    __builtin_trap();
  // Every widget counted was placed on a page.
  std::uint64_t widgets = 0;
  for (const LaidOutPage& page : form->pages)
    for (const PlacedItem& item : page.items) widgets += std::holds_alternative<PlacedItem::Widget>(item) ? 1 : 0;
  if (widgets != form->widget_count) __builtin_trap();
  return 0;
}
