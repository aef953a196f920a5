/*
 * Turns each kind of recognition failure into one sentence, adding the file or reason where the
 * kind carries one.
 */
#include "quirelet/ocr/ocr_error.hpp"

namespace quirelet::ocr {

std::string OcrError::describe() const {
  // There is no catch-all overload, so a new alternative in Kind fails to compile at std::visit
  // until it gets a text here.
  struct Text {
    std::string operator()(const ModelsMissing&) const {
      return "the text recognition models are not installed (reinstall Vellumor, or set QUIRELET_MODELS to the "
             "folder that holds them)";
    }
    std::string operator()(const Load& e) const { return "loading " + e.file + ": " + e.reason; }
    std::string operator()(const Recognition& e) const { return "text recognition failed: " + e.reason; }
    std::string operator()(const EmptyImage&) const { return "the image is empty"; }
  };
  return std::visit(Text{}, kind_);
}

}  // namespace quirelet::ocr
