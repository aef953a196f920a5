// Whole files asked where a text stands outside their pages: the document information, the XMP
// packet, bookmark trees (cycles, deep nesting) and attachment name trees, all of them damaged
// at will, must be walked to an answer without a crash or a hang. The first line of the input is
// the text looked for.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/redact/text_elsewhere.hpp"

namespace {

constexpr std::uint64_t kDecodeLimit = 16ULL << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos || line_end > 64) return 0;
  const std::string_view text = input.substr(0, line_end);
  const std::string_view file = input.substr(line_end + 1);
  auto document = cos::load_document(cos::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())),
                                     std::nullopt, kDecodeLimit);
  if (!document) return 0;
  const auto places = redact::find_text_outside_pages(*document, text);
  if (places.size() > 4 || (text.empty() && !places.empty())) __builtin_trap();
  return 0;
}
