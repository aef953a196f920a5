#pragma once
// The two model files, where they are looked for, the process-wide recogniser loaded from them,
// and recognising the words of one page image.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/ocr/ocr_error.hpp"

namespace quirelet::ocr {

// The limits of one page image: Tesseract's own side limit and a pixel count that a page at the
// highest drawing resolution stays well inside.
inline constexpr std::uint32_t kMaxImageSide = 32767;
inline constexpr std::uint64_t kMaxImagePixels = 100'000'000;

struct OcrModelPaths {
  std::filesystem::path detection;
  std::filesystem::path recognition;
};

// The two model files' paths inside `folder` (whether or not they exist).
[[nodiscard]] OcrModelPaths ocr_model_paths(const std::filesystem::path& folder);
// The model folders in the order they are tried: $QUIRELET_MODELS, then "models",
// "../Resources/models" and "../share/quirelet/models" beside the program (the first is where
// the build puts them, the last where an installation does), and "assets/models" of the
// checkout the program was built from.
[[nodiscard]] std::vector<std::filesystem::path> find_ocr_models();
// The two model files of the first candidate folder holding both as regular files.
[[nodiscard]] std::optional<OcrModelPaths> locate_ocr_models();

class TextRecognizer;
using SharedRecognizer = std::shared_ptr<TextRecognizer>;

// Loads both models of one folder, without the process-wide cache.
[[nodiscard]] std::expected<SharedRecognizer, OcrError> load_recognizer_from(const OcrModelPaths& paths);
// The process-wide recogniser, loaded on first success and kept; a failure is not cached.
[[nodiscard]] std::expected<SharedRecognizer, std::string> load_text_recognizer();

// One recognised word; its box in image pixels, y growing downwards.
struct OcrWord {
  std::string text;
  float left = 0, top = 0, right = 0, bottom = 0;
};
using OcrLine = std::vector<OcrWord>;

// How many recognitions the recogniser runs side by side, each on an engine of its own: as many
// as this process has processors and the memory free when it was loaded holds, at least one.
[[nodiscard]] std::size_t recognition_workers(TextRecognizer& recognizer);
// Frees the engines a run of many pages made, but one; they are made again when needed.
void release_spare_engines(TextRecognizer& recognizer);

// The lines of words of an RGBA image (premultiplied, rows from the top, no padding). Any thread
// may call it; up to recognition_workers recognitions run at once, further ones wait their turn.
[[nodiscard]] std::expected<std::vector<OcrLine>, OcrError> recognize_image_text(TextRecognizer& recognizer,
                                                                                 std::span<const std::uint8_t> rgba,
                                                                                 std::uint32_t width,
                                                                                 std::uint32_t height);

}  // namespace quirelet::ocr
