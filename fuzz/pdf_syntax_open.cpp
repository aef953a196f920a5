// Opens arbitrary bytes as a renderer document and walks its pages. Beyond not crashing, an
// open must be deterministic: the same bytes give the same error or the same pages.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace {

struct Summary {
  bool opened = false;
  quirelet::pdf_syntax::SyntaxOpenError error = quirelet::pdf_syntax::SyntaxOpenError::Invalid;
  std::size_t pages = 0;
  std::vector<std::uint8_t> rotations;
};

Summary open_once(const quirelet::base::SharedBytes& file) {
  using namespace quirelet::pdf_syntax;
  Summary summary;
  const auto document = SyntaxDocument::open(file, {});
  if (!document) {
    summary.error = document.error();
    return summary;
  }
  summary.opened = true;
  summary.pages = document->pages().size();
  for (const SyntaxPage& page : document->pages()) {
    const SyntaxRect& media = page.media_box();
    if (media.x0 > media.x1 || media.y0 > media.y1) __builtin_trap();  // boxes come normalised
    if (page.rotation() > 3) __builtin_trap();
    summary.rotations.push_back(page.rotation());
  }
  return summary;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quirelet::base::SharedBytes file(std::vector<std::uint8_t>(data, data + size));
  const Summary first = open_once(file);
  const Summary second = open_once(file);
  if (first.opened != second.opened || first.error != second.error || first.pages != second.pages ||
      first.rotations != second.rotations) {
    __builtin_trap();
  }
  return 0;
}
