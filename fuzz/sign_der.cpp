// The DER reader in both modes, walked two levels deep through every accessor.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/sign/der.hpp"

namespace {

// Reads the input as one element, first strictly and then with BER allowed, and calls the
// accessors on it, its children and their children. Accessor results are dropped, since an element
// of the wrong type may well be refused.
void touch(const quirelet::sign::DerElement& e) {
  (void)e.oid_text();
  (void)e.small_uint();
  (void)e.bit_string_bytes();
  (void)e.octet_string_bytes("fuzz");
  (void)e.text_value();
  (void)e.time();
  (void)e.explicit_time();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::sign;
  const std::span<const std::uint8_t> input(data, size);
  for (bool ber : {false, true}) {
    auto step = read_element(input, ber);
    // A refusal in strict mode must not end the run, as BER mode may still accept the input.
    if (!step) continue;
    const DerElement& top = step->first;
    if (top.encoding.data() != data || top.encoding.size() > size) __builtin_trap();
    // Content has to be a view into the input itself, not reaching past either end.
    if (top.content.data() < data || top.content.data() + top.content.size() > data + size) __builtin_trap();
    touch(top);
    auto children = top.children();
    if (!children) continue;
    for (const DerElement& child : *children) {
      touch(child);
      if (auto grandchildren = child.children()) {
        for (const DerElement& g : *grandchildren) touch(g);
      }
    }
    (void)oid_texts(*children);
    (void)element_encodings(*children);
  }
  return 0;
}
