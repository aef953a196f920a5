// Whole files through the document loader, with and without a password, then every object.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/document.hpp"

namespace {

constexpr std::string_view kPassword = "user";
// The loader's structure is what is explored here; decoding volume has its own target, and a
// small limit keeps one input from filling memory with inflated streams.
constexpr std::uint64_t kDecodeLimit = 16ULL << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::cos;
  std::optional<std::span<const std::uint8_t>> password;
  // The last byte decides, so that one mutation flips between the two ways an encrypted file opens.
  if (size > 0 && (data[size - 1] & 1) != 0) password = quirelet::base::byte_view(kPassword);
  auto document = load_document(SharedBytes(std::vector<std::uint8_t>(data, data + size)), password, kDecodeLimit);
  if (!document) return 0;
  // A document only loads once its trailer names a catalog by reference.
  if (!document->root_id()) __builtin_trap();
  const std::vector<std::uint32_t> numbers = document->object_numbers();
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    if (numbers[i - 1] >= numbers[i]) __builtin_trap();
  }
  for (const std::uint32_t number : numbers) (void)document->get_object(number);
  return 0;
}
