// Where the two model files are looked for, in order, and the first folder holding both.
#include <cstdlib>

#include "quirelet/ocr/recognizer.hpp"
#include "quirelet/platform/child_process.hpp"

namespace quirelet::ocr {
namespace {

constexpr const char* kDetectionFile = "text-detection.traineddata";
constexpr const char* kRecognitionFile = "text-recognition.traineddata";

bool regular_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

OcrModelPaths ocr_model_paths(const std::filesystem::path& folder) {
  return {folder / kDetectionFile, folder / kRecognitionFile};
}

std::vector<std::filesystem::path> find_ocr_models() {
  std::vector<std::filesystem::path> folders;
  if (const char* configured = std::getenv("QUIRELET_MODELS")) folders.emplace_back(configured);
  if (const auto program = platform::own_executable_path()) {
    const std::filesystem::path beside = std::filesystem::path(*program).parent_path();
    if (!beside.empty()) {
      // The build puts the models there too, so a program run where it was built needs no
      // installation.
      folders.push_back(beside / "models");
      folders.push_back(beside / "../Resources/models");
      // Where an installation puts them: bin/ and share/quirelet/ under one prefix.
      folders.push_back(beside / "../share/quirelet/models");
    }
  }
  // Models kept with the sources, for a program run from a checkout.
  folders.push_back(std::filesystem::path(QUIRELET_OCR_SOURCE_DIR) / "../../assets/models");
  return folders;
}

std::optional<OcrModelPaths> locate_ocr_models() {
  for (const std::filesystem::path& folder : find_ocr_models()) {
    OcrModelPaths paths = ocr_model_paths(folder);
    if (regular_file(paths.detection) && regular_file(paths.recognition)) return paths;
  }
  return std::nullopt;
}

}  // namespace quirelet::ocr
