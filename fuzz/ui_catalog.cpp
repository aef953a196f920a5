// Arbitrary catalog text through the reader, under each plural rule (picked by the first byte).
// Whatever is kept must obey the rules the reader checks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr std::array<quirelet::ui::PluralRule, 5> kRules = {
    quirelet::ui::plural_index_one_other, quirelet::ui::plural_index_single_form, quirelet::ui::plural_index_czech,
    quirelet::ui::plural_index_one_below_two, quirelet::ui::plural_index_east_slavic};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::ui;
  // An empty input has no byte to pick a rule with, and size - 1 below would wrap around to a huge
  // length.
  if (size == 0 || size > kMaxInput) return 0;
  // The remainder keeps the index inside kRules: a first byte of 7 gives 7 % 5 = 2,
  // plural_index_czech.
  const PluralRule rule = kRules[data[0] % kRules.size()];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const CatalogLoad load = CatalogLoader{"fuzz", text, rule}.read();
  // Messages about bad text are expected; a run traps only on one that lacks the leading "line ".
  for (const auto& message : load.messages) {
    if (!message.starts_with("line ")) __builtin_trap();
  }
  const std::size_t forms = plural_form_count(rule);
  // The list must match the rule's form count exactly, so a missing form traps just as an extra
  // one does.
  for (const auto& [source, translations] : load.catalog.plural_forms) {
    if (translations.size() != forms) __builtin_trap();
  }
  for (const auto& [source, translation] : load.catalog.plain) {
    // Placeholders are compared only once both sides are known to hold text.
    if (source.empty() || translation.empty() || catalog_placeholders(source) != catalog_placeholders(translation)) {
      __builtin_trap();
    }
    (void)fill_placeholders(translation, {{"n", "1"}, {"name", "x"}});
  }
  return 0;
}
