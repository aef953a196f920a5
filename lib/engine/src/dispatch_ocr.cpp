// Recognised text onto its page: the invisible text layer written as a content stream of its
// own, marked "OCR", in front of the page's content with the stamp fonts it names.
#include "dispatch_families.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/ocr/text_layer.hpp"

namespace quirelet::engine::dispatch {

Result text_recognition(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  const auto* recognized = operation.get_if<EditOperation::RecognizeText>();
  if (recognized == nullptr) return std::unexpected(not_owned<EngineError::Edit>("text recognition"));
  std::vector<ocr::PlacedWord> words;
  words.reserve(recognized->words.size());
  for (const PlacedWord& word : recognized->words) {
    words.push_back(
        {word.text, {word.origin.x, word.origin.y}, {word.baseline.x, word.baseline.y}, {word.up.x, word.up.y}});
  }
  auto added = edit::add_marked_stream_to_page(document, recognized->page, "OCR", ocr::write_ocr_text_layer(words));
  if (!added) return std::unexpected(EngineError::Edit{added.error()});
  return {};
}

}  // namespace quirelet::engine::dispatch
