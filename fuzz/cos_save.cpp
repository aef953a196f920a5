// Whole files through the loader and both saves. Beyond "no crash": an incremental update keeps
// the loaded bytes and a full rewrite is a fixed point, so writing the reloaded rewrite again
// gives the very same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"

namespace {

bool ends_with_eof_line(const std::vector<std::uint8_t>& bytes) {
  constexpr std::string_view kEnd = "%%EOF\n";
  return bytes.size() >= kEnd.size() && std::equal(kEnd.begin(), kEnd.end(), bytes.end() - kEnd.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::cos;
  auto document =
      load_document(SharedBytes(std::vector<std::uint8_t>(data, data + size)), std::nullopt, kMaxDocumentDecodeLimit);
  if (!document) return 0;
  SaveOptions options;
  // The last byte picks the form, so that one mutation flips between table and streams.
  options.object_streams = size > 0 && (data[size - 1] & 1) != 0;

  auto updated = save(*document, options);
  if (!updated || !ends_with_eof_line(*updated)) __builtin_trap();
  const bool appends = !document->sections->empty() && !document->encryption_changed && !document->content_sanitized;
  if (appends && (updated->size() <= size || !std::equal(data, data + size, updated->begin()))) __builtin_trap();

  auto rewritten = save_document(*document, options);
  if (!rewritten || !ends_with_eof_line(*rewritten)) __builtin_trap();
  auto reloaded = load_document(SharedBytes(*rewritten), std::nullopt, kMaxDocumentDecodeLimit);
  if (!reloaded) return 0;  // a root that is no catalog is only found again through a "trailer" keyword
  auto again = save_document(*reloaded, options);
  if (!again || *again != *rewritten) __builtin_trap();
  return 0;
}
