// Whole files through document inspection, then every attachment it lists through extraction.
#include "quirelet/render/inspection.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quirelet/base/byte_views.hpp"

namespace {

constexpr std::string_view kPassword = "user";
// Extraction reads the file again; a few attachments show that it finds what inspection listed.
constexpr std::size_t kMaxExtracted = 4;
// Longest label inspection makes: the prefix and the number share 1,024 bytes.
constexpr std::size_t kMaxLabelBytes = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::render;
  std::optional<std::span<const std::uint8_t>> password;
  // The last byte decides, so that one mutation flips between the two ways an encrypted file opens.
  if (size > 0 && (data[size - 1] & 1) != 0) password = quirelet::base::byte_view(kPassword);
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto inspection = inspect_document(quirelet::base::SharedBytes(bytes), password);
  if (!inspection) return 0;
  // A record is only returned with pages, each with a label, and the size of what was read.
  if (inspection->pages.empty() || inspection->file_size != size) __builtin_trap();
  for (const PageInfo& page : inspection->pages) {
    if (page.label.empty() || page.label.size() > kMaxLabelBytes) __builtin_trap();
    if (!(page.width >= 1) || !(page.height >= 1)) __builtin_trap();
  }
  for (std::size_t i = 0; i < inspection->attachments.size() && i < kMaxExtracted; ++i)
    (void)extract_attachment(bytes, password, inspection->attachments[i]);
  return 0;
}
