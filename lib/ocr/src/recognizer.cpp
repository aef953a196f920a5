// Tesseract behind the recogniser: the English LSTM model for the words and the orientation and
// script model as the detection model, both read through Tesseract's file-reader callback. One
// recogniser serves the whole process; a lock makes its recognitions take turns, since a
// Tesseract instance holds the state of the image it works on.
#include "quirelet/ocr/recognizer.hpp"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <fstream>
#include <iterator>
#include <mutex>

namespace quirelet::ocr {

class TextRecognizer {
 public:
  tesseract::TessBaseAPI recognition;
  tesseract::TessBaseAPI detection;
  std::mutex busy;

  ~TextRecognizer() {
    recognition.End();
    detection.End();
    // Tesseract keeps word lists in a process-wide cache; those no instance uses any more go.
    tesseract::TessBaseAPI::ClearPersistentCache();
  }
};

namespace {

// The resolution Tesseract is told the page was drawn at; recognition sizes come from the image.
constexpr const char* kSourceDpi = "300";

bool read_model_file(const char* filename, std::vector<char>* data) {
  std::ifstream file(filename, std::ios::binary);
  if (!file) return false;
  data->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

std::expected<void, OcrError> load_model(tesseract::TessBaseAPI& api, const std::filesystem::path& file,
                                         tesseract::OcrEngineMode mode) {
  std::vector<char> probe;
  if (!read_model_file(file.c_str(), &probe))
    return std::unexpected(OcrError::Load{file.string(), "the file can't be read"});
  const std::string folder = file.parent_path().string() + "/";
  const std::string language = file.stem().string();
  // Tesseract's own diagnostics would go to standard error; the reason we report is ours.
  const std::vector<std::string> names{"debug_file", "user_defined_dpi"};
  const std::vector<std::string> values{"/dev/null", kSourceDpi};
  if (api.Init(folder.c_str(), 0, language.c_str(), mode, nullptr, 0, &names, &values, false, read_model_file) != 0) {
    return std::unexpected(OcrError::Load{file.string(), "the file is not a usable Tesseract model"});
  }
  return {};
}

// Premultiplied RGBA over white, to 8-bit luminance.
std::vector<std::uint8_t> luminance(std::span<const std::uint8_t> rgba, std::size_t pixels) {
  std::vector<std::uint8_t> gray(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = rgba.data() + i * 4;
    const unsigned white = 255u - p[3];
    const unsigned r = std::min(255u, p[0] + white), g = std::min(255u, p[1] + white), b = std::min(255u, p[2] + white);
    gray[i] = static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
  }
  return gray;
}

std::vector<OcrLine> collect_lines(tesseract::TessBaseAPI& api) {
  std::vector<OcrLine> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return lines;
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || lines.empty()) lines.emplace_back();
    const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!text || text[0] == '\0' || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
    lines.back().push_back({text.get(), static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                            static_cast<float>(bottom)});
  } while (it->Next(tesseract::RIL_WORD));
  std::erase_if(lines, [](const OcrLine& line) { return line.empty(); });
  return lines;
}

}  // namespace

std::expected<SharedRecognizer, OcrError> load_recognizer_from(const OcrModelPaths& paths) {
  auto recognizer = std::make_shared<TextRecognizer>();
  if (auto loaded = load_model(recognizer->detection, paths.detection, tesseract::OEM_TESSERACT_ONLY); !loaded) {
    return std::unexpected(loaded.error());
  }
  if (auto loaded = load_model(recognizer->recognition, paths.recognition, tesseract::OEM_LSTM_ONLY); !loaded) {
    return std::unexpected(loaded.error());
  }
  recognizer->recognition.SetPageSegMode(tesseract::PSM_AUTO);
  return recognizer;
}

std::expected<SharedRecognizer, std::string> load_text_recognizer() {
  // The one recogniser of the process: loading takes long and the models never change while it
  // runs. A failed load is not remembered, so models installed meanwhile are found next time.
  // It is never destroyed: Tesseract's own caches may already be gone when the program's static
  // objects are torn down.
  static std::mutex lock;
  static SharedRecognizer& cached = *new SharedRecognizer;
  const std::scoped_lock guard(lock);
  if (cached) return cached;
  const auto paths = locate_ocr_models();
  if (!paths) return std::unexpected(OcrError(OcrError::ModelsMissing{}).describe());
  auto loaded = load_recognizer_from(*paths);
  if (!loaded) return std::unexpected(loaded.error().describe());
  cached = *loaded;
  return cached;
}

std::expected<std::vector<OcrLine>, OcrError> recognize_image_text(TextRecognizer& recognizer,
                                                                   std::span<const std::uint8_t> rgba,
                                                                   std::uint32_t width, std::uint32_t height) {
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels == 0) return std::unexpected(OcrError::EmptyImage{});
  if (width > kMaxImageSide || height > kMaxImageSide || pixels > kMaxImagePixels) {
    return std::unexpected(OcrError::Recognition{"the image is too large (" + std::to_string(width) + " × " +
                                                 std::to_string(height) + " pixels)"});
  }
  if (rgba.size() < pixels * 4) return std::unexpected(OcrError::Recognition{"the image data is incomplete"});
  const std::vector<std::uint8_t> gray = luminance(rgba, static_cast<std::size_t>(pixels));
  const std::scoped_lock guard(recognizer.busy);
  tesseract::TessBaseAPI& api = recognizer.recognition;
  api.SetImage(gray.data(), static_cast<int>(width), static_cast<int>(height), 1, static_cast<int>(width));
  const int failed = api.Recognize(nullptr);
  std::vector<OcrLine> lines;
  if (failed == 0) lines = collect_lines(api);
  api.Clear();
  if (failed != 0) return std::unexpected(OcrError::Recognition{"Tesseract could not read the image"});
  return lines;
}

}  // namespace quirelet::ocr
