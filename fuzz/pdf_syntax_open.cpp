// Opens arbitrary bytes as a renderer document and walks its pages. Beyond not crashing, an
// open must be deterministic: the same bytes give the same error or the same pages. Opening at
// one page (found through the tree's counts) fails or succeeds as the whole open does, and
// when it falls back to the whole walk it lists the same pages. The content streams that would
// draw nothing are found the same way each time, each with its reason.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/page_content_faults.hpp"

namespace {

struct Summary {
  bool opened = false;
  quirelet::pdf_syntax::SyntaxOpenError error = quirelet::pdf_syntax::SyntaxOpenError::Invalid;
  std::size_t pages = 0;
  std::vector<std::uint8_t> rotations;
  std::size_t content_faults = 0;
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
    for (const ContentStreamFault& fault : page_content_faults(page.dict())) {
      if (fault.reason.empty()) __builtin_trap();
      ++summary.content_faults;
    }
  }
  return summary;
}

void open_at(const quirelet::base::SharedBytes& file, std::uint64_t index, const Summary& whole) {
  using namespace quirelet::pdf_syntax;
  const auto document = SyntaxDocument::open_page(file, {}, index);
  if (document.has_value() != whole.opened) __builtin_trap();
  if (!document) {
    if (document.error() != whole.error) __builtin_trap();
    return;
  }
  const SyntaxPage* page = document->page_at(index);
  if (document->is_partial() ? page == nullptr : document->pages().size() != whole.pages) __builtin_trap();
  if (page != nullptr) (void)page->resources().get_font(std::span<const std::uint8_t>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quirelet::base::SharedBytes file(std::vector<std::uint8_t>(data, data + size));
  const Summary first = open_once(file);
  const Summary second = open_once(file);
  if (first.opened != second.opened || first.error != second.error || first.pages != second.pages ||
      first.rotations != second.rotations || first.content_faults != second.content_faults) {
    __builtin_trap();
  }
  open_at(file, 0, first);
  if (first.pages > 1) open_at(file, first.pages - 1, first);
  return 0;
}
