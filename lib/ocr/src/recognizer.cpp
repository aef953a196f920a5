// Tesseract behind the recogniser: the English LSTM model for the words and the orientation and
// script model as the detection model, both read by us and handed to Tesseract from memory. One
// recogniser serves the whole process; a lock makes its recognitions take turns, since a
// Tesseract instance holds the state of the image it works on.
#include "quirelet/ocr/recognizer.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>

#include "tesseract_library.hpp"

namespace quirelet::ocr {

class TextRecognizer {
 public:
  explicit TextRecognizer(const TesseractLibrary& library)
      : tesseract(library), recognition(library.create()), detection(library.create()) {}
  TextRecognizer(const TextRecognizer&) = delete;
  TextRecognizer& operator=(const TextRecognizer&) = delete;

  ~TextRecognizer() {
    tesseract.end(recognition);
    tesseract.end(detection);
    // Tesseract keeps word lists in a process-wide cache; those no instance uses any more go.
    tesseract.clear_persistent_cache(recognition);
    tesseract.destroy(recognition);
    tesseract.destroy(detection);
  }

  const TesseractLibrary& tesseract;
  TessBaseAPI* recognition;
  TessBaseAPI* detection;
  std::mutex busy;
};

namespace {

bool read_model_file(const std::filesystem::path& filename, std::vector<char>& data) {
  std::ifstream file(filename, std::ios::binary);
  if (!file) return false;
  data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

std::expected<void, OcrError> load_model(const TesseractLibrary& tesseract, TessBaseAPI* api,
                                         const std::filesystem::path& file, TessOcrEngineMode mode) {
  std::vector<char> model;
  if (!read_model_file(file, model)) return std::unexpected(OcrError::Load{file.string(), "the file can't be read"});
  if (model.empty() || model.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::unexpected(OcrError::Load{file.string(), "the file is not a usable Tesseract model"});
  const std::string language = file.stem().string();
  // Tesseract's own diagnostics would go to standard error; the reason we report is ours. The
  // resolution it is told the page was drawn at is fixed: recognition sizes come from the image.
  // (The C interface takes the names and values as writable strings.)
  char debug_file[] = "debug_file";
  char dpi_name[] = "user_defined_dpi";
  char null_device[] = "/dev/null";
  char dpi_value[] = "300";
  char* names[] = {debug_file, dpi_name};
  char* values[] = {null_device, dpi_value};
  if (tesseract.init_from_memory(api, model.data(), static_cast<int>(model.size()), language.c_str(), mode, nullptr, 0,
                                 names, values, 2, 0) != 0) {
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

std::vector<OcrLine> collect_lines(const TesseractLibrary& tesseract, TessBaseAPI* api) {
  std::vector<OcrLine> lines;
  const std::unique_ptr<TessResultIterator, decltype(tesseract.delete_iterator)> it(tesseract.get_iterator(api),
                                                                                    tesseract.delete_iterator);
  if (!it) return lines;
  const TessPageIterator* page = tesseract.page_iterator(it.get());
  do {
    if (tesseract.is_at_beginning_of(page, tesseract::RIL_TEXTLINE) || lines.empty()) lines.emplace_back();
    const std::unique_ptr<char, decltype(tesseract.delete_text)> text(
        tesseract.utf8_text(it.get(), tesseract::RIL_WORD), tesseract.delete_text);
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!text || text.get()[0] == '\0' ||
        !tesseract.bounding_box(page, tesseract::RIL_WORD, &left, &top, &right, &bottom))
      continue;
    lines.back().push_back({text.get(), static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                            static_cast<float>(bottom)});
  } while (tesseract.next(it.get(), tesseract::RIL_WORD));
  std::erase_if(lines, [](const OcrLine& line) { return line.empty(); });
  return lines;
}

}  // namespace

std::expected<SharedRecognizer, OcrError> load_recognizer_from(const OcrModelPaths& paths) {
  const auto tesseract = tesseract_library();
  if (!tesseract) return std::unexpected(OcrError::Load{kTesseractLibraryName, tesseract.error()});
  auto recognizer = std::make_shared<TextRecognizer>(**tesseract);
  if (auto loaded = load_model(**tesseract, recognizer->detection, paths.detection, tesseract::OEM_TESSERACT_ONLY);
      !loaded) {
    return std::unexpected(loaded.error());
  }
  if (auto loaded = load_model(**tesseract, recognizer->recognition, paths.recognition, tesseract::OEM_LSTM_ONLY);
      !loaded) {
    return std::unexpected(loaded.error());
  }
  (*tesseract)->set_page_seg_mode(recognizer->recognition, tesseract::PSM_AUTO);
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
  const TesseractLibrary& tesseract = recognizer.tesseract;
  TessBaseAPI* api = recognizer.recognition;
  tesseract.set_image(api, gray.data(), static_cast<int>(width), static_cast<int>(height), 1, static_cast<int>(width));
  const int failed = tesseract.recognize(api, nullptr);
  std::vector<OcrLine> lines;
  if (failed == 0) lines = collect_lines(tesseract, api);
  tesseract.clear(api);
  if (failed != 0) return std::unexpected(OcrError::Recognition{"Tesseract could not read the image"});
  return lines;
}

}  // namespace quirelet::ocr
