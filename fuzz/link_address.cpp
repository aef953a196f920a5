// Addresses a document asks to open. An accepted address must be the input trimmed, and the gate
// must accept nothing that holds a character it promises to refuse.
#include "quirelet/engine/link_address.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto accepted = quirelet::engine::check_link_address(text);
  (void)quirelet::engine::analyse_link_host(text);
  if (!accepted) {
    (void)accepted.error().describe();
    return 0;
  }
  if (accepted->empty() || text.find(*accepted) == std::string_view::npos) __builtin_trap();
  for (const char c : *accepted) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
  }
  return 0;
}
