// Whole files through the structure walk, the structure rules and the figure list. Structure
// trees from outside may loop, share elements, name missing objects or nest without end; the walk
// must end, and the flat list must keep every parent ahead of its children.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/a11y/alt.hpp"
#include "quirelet/a11y/structure.hpp"
#include "quirelet/a11y/structure_lookups.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace {

// Larger files only repeat what small ones reach; the cap keeps each input fast.
constexpr std::size_t kMaxInput = 64 * 1024;
constexpr std::uint64_t kDecodeLimit = 4ULL << 20;

void check_shape(const quirelet::a11y::StructureInfo& info) {
  const std::size_t count = info.elements.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& element = info.elements[i];
    if (element.parent && *element.parent >= i) __builtin_trap();
    for (const std::size_t child : element.children)
      if (child <= i || child >= count || info.elements[child].parent != i) __builtin_trap();
  }
  for (const std::size_t root : info.roots)
    if (root >= count || info.elements[root].parent) __builtin_trap();
  if (quirelet::a11y::document_order(info).size() > count) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet;
  if (size > kMaxInput) return 0;
  auto document =
      cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(data, data + size)), std::nullopt, kDecodeLimit);
  if (!document) return 0;
  const auto pages = pagetree::flatten_page_tree(*document);
  const a11y::StructureInfo info = a11y::collect_structure_info(*document, pages);
  check_shape(info);
  for (std::uint8_t rule = 19; rule < a11y::kRuleCount; ++rule) {
    const auto findings = a11y::check_structure_tree(info, static_cast<a11y::AccessibilityRule>(rule));
    if (findings.size() > info.elements.size()) __builtin_trap();
  }
  const auto records = a11y::collect_structure_elements(*document);
  if (a11y::list_figures(*document).size() > records.size()) __builtin_trap();
  return 0;
}
