// Arbitrary text as a recovery record: reading never fails, and a record it accepts is written
// in a form that reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quirelet/ui/recovery/recovery_store.hpp"

namespace {

constexpr std::size_t kMaxInput = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::ui;
  if (size > kMaxInput) return 0;
  const auto meta = parse_recovery_meta(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!meta) return 0;
  if (meta->key.empty() || meta->key.find_first_of("\\/:") != std::string::npos) __builtin_trap();
  if (parse_recovery_meta(recovery_meta_text(*meta)) != meta) __builtin_trap();
  return 0;
}
