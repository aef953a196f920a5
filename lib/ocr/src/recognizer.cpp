// Tesseract behind the recogniser: the English LSTM model for the words and the orientation and
// script model as the detection model, both read by us and handed to Tesseract from memory. One
// recogniser serves the whole process. A Tesseract instance holds the state of the image it works
// on, so the recogniser keeps a pool of recognition instances made from the same model bytes and
// lends one to each recognition: pages recognised on several threads run side by side, as many
// at once as the processors and the free memory allow.
#include "quirelet/ocr/recognizer.hpp"

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>

#include "quirelet/platform/available_memory.hpp"
#include "quirelet/platform/processor_count.hpp"
#include "tesseract_library.hpp"

namespace quirelet::ocr {
namespace {

// What one recognition in flight holds: a page drawn at 300 dpi as RGBA (35 MB for A4), its grey
// copy and Tesseract's own images and model state (about 70 MB for such a page, measured).
constexpr std::uint64_t kMemoryPerRecognition = std::uint64_t{160} << 20;

// As many recognitions side by side as this process has processors, and as fit in the memory
// free now; always one.
std::size_t recognition_capacity() {
  std::uint64_t capacity = std::max<std::uint32_t>(1, platform::logical_processor_count());
  if (const auto available = platform::available_memory_bytes()) {
    capacity = std::min(capacity, std::max<std::uint64_t>(1, *available / kMemoryPerRecognition));
  }
  return static_cast<std::size_t>(capacity);
}

}  // namespace

// A model file's bytes, and the language name Tesseract knows it by (the file's stem).
struct ModelFile {
  std::filesystem::path path;
  std::vector<char> bytes;
  std::string language;
};

class TextRecognizer {
 public:
  TextRecognizer(const TesseractLibrary& library, ModelFile recognition_model)
      : tesseract(library),
        detection(library.create()),
        recognition_model(std::move(recognition_model)),
        capacity(recognition_capacity()) {}
  TextRecognizer(const TextRecognizer&) = delete;
  TextRecognizer& operator=(const TextRecognizer&) = delete;

  ~TextRecognizer() {
    // Every lent instance has come back: a recognition holds a reference to its recogniser.
    tesseract.end(detection);
    for (TessBaseAPI* engine : idle) tesseract.end(engine);
    // Tesseract keeps word lists in a process-wide cache; those no instance uses any more go.
    tesseract.clear_persistent_cache(detection);
    for (TessBaseAPI* engine : idle) tesseract.destroy(engine);
    tesseract.destroy(detection);
  }

  const TesseractLibrary& tesseract;
  TessBaseAPI* detection;
  // Kept to make further recognition instances with; Tesseract copies what it is given.
  const ModelFile recognition_model;

  std::mutex lock;
  // How many instances may exist; lowered when one more cannot be made.
  std::size_t capacity;
  std::condition_variable returned;
  std::vector<TessBaseAPI*> idle;
  std::size_t engines = 0;  // idle and lent
};

namespace {

bool read_model_file(const std::filesystem::path& filename, std::vector<char>& data) {
  std::ifstream file(filename, std::ios::binary);
  if (!file) return false;
  data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

std::expected<ModelFile, OcrError> read_model(const std::filesystem::path& file) {
  ModelFile model{file, {}, file.stem().string()};
  if (!read_model_file(file, model.bytes))
    return std::unexpected(OcrError::Load{file.string(), "the file can't be read"});
  if (model.bytes.empty() || model.bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::unexpected(OcrError::Load{file.string(), "the file is not a usable Tesseract model"});
  return model;
}

std::expected<void, OcrError> load_model(const TesseractLibrary& tesseract, TessBaseAPI* api, const ModelFile& model,
                                         TessOcrEngineMode mode) {
  // Tesseract's own diagnostics would go to standard error; the reason we report is ours. The
  // resolution it is told the page was drawn at is fixed: recognition sizes come from the image.
  // (The C interface takes the names and values as writable strings.)
  char debug_file[] = "debug_file";
  char dpi_name[] = "user_defined_dpi";
  char null_device[] = "/dev/null";
  char dpi_value[] = "300";
  char* names[] = {debug_file, dpi_name};
  char* values[] = {null_device, dpi_value};
  if (tesseract.init_from_memory(api, model.bytes.data(), static_cast<int>(model.bytes.size()), model.language.c_str(),
                                 mode, nullptr, 0, names, values, 2, 0) != 0) {
    return std::unexpected(OcrError::Load{model.path.string(), "the file is not a usable Tesseract model"});
  }
  return {};
}

// A new recognition instance from the recogniser's model bytes.
std::expected<TessBaseAPI*, OcrError> make_engine(const TextRecognizer& recognizer) {
  const TesseractLibrary& tesseract = recognizer.tesseract;
  TessBaseAPI* engine = tesseract.create();
  if (auto loaded = load_model(tesseract, engine, recognizer.recognition_model, tesseract::OEM_LSTM_ONLY); !loaded) {
    tesseract.destroy(engine);
    return std::unexpected(loaded.error());
  }
  tesseract.set_page_seg_mode(engine, tesseract::PSM_AUTO);
  return engine;
}

// Lends an idle instance, makes one while fewer than the capacity exist, or waits for one to come
// back. When another instance cannot be made, the ones there are will do: the capacity shrinks to
// them.
std::expected<TessBaseAPI*, OcrError> borrow_engine(TextRecognizer& recognizer) {
  std::unique_lock guard(recognizer.lock);
  for (;;) {
    recognizer.returned.wait(guard,
                             [&] { return !recognizer.idle.empty() || recognizer.engines < recognizer.capacity; });
    if (!recognizer.idle.empty()) {
      TessBaseAPI* engine = recognizer.idle.back();
      recognizer.idle.pop_back();
      return engine;
    }
    ++recognizer.engines;
    guard.unlock();
    auto made = make_engine(recognizer);
    guard.lock();
    if (made) return made;
    --recognizer.engines;
    if (recognizer.engines == 0) return made;
    recognizer.capacity = recognizer.engines;
  }
}

// An instance lent for one recognition; it goes back cleared whatever happens meanwhile.
class LentEngine {
 public:
  LentEngine(TextRecognizer& recognizer, TessBaseAPI* engine) : recognizer_(recognizer), engine_(engine) {}
  LentEngine(const LentEngine&) = delete;
  LentEngine& operator=(const LentEngine&) = delete;
  ~LentEngine() {
    recognizer_.tesseract.clear(engine_);
    {
      const std::scoped_lock guard(recognizer_.lock);
      recognizer_.idle.push_back(engine_);
    }
    recognizer_.returned.notify_one();
  }
  [[nodiscard]] TessBaseAPI* get() const { return engine_; }

 private:
  TextRecognizer& recognizer_;
  TessBaseAPI* engine_;
};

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
  auto detection_model = read_model(paths.detection);
  if (!detection_model) return std::unexpected(detection_model.error());
  auto recognition_model = read_model(paths.recognition);
  if (!recognition_model) return std::unexpected(recognition_model.error());
  auto recognizer = std::make_shared<TextRecognizer>(**tesseract, std::move(*recognition_model));
  if (auto loaded = load_model(**tesseract, recognizer->detection, *detection_model, tesseract::OEM_TESSERACT_ONLY);
      !loaded) {
    return std::unexpected(loaded.error());
  }
  // The first recognition instance is made now, so a model that cannot be used fails the load.
  auto engine = make_engine(*recognizer);
  if (!engine) return std::unexpected(engine.error());
  recognizer->idle.push_back(*engine);
  recognizer->engines = 1;
  return recognizer;
}

std::size_t recognition_workers(TextRecognizer& recognizer) {
  const std::scoped_lock guard(recognizer.lock);
  return recognizer.capacity;
}

void release_spare_engines(TextRecognizer& recognizer) {
  std::vector<TessBaseAPI*> spare;
  {
    const std::scoped_lock guard(recognizer.lock);
    while (recognizer.idle.size() > 1) {
      spare.push_back(recognizer.idle.back());
      recognizer.idle.pop_back();
    }
    recognizer.engines -= spare.size();
  }
  recognizer.returned.notify_all();
  for (TessBaseAPI* engine : spare) {
    recognizer.tesseract.end(engine);
    recognizer.tesseract.destroy(engine);
  }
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
  const auto borrowed = borrow_engine(recognizer);
  if (!borrowed) return std::unexpected(borrowed.error());
  const LentEngine engine(recognizer, *borrowed);
  TessBaseAPI* api = engine.get();
  const TesseractLibrary& tesseract = recognizer.tesseract;
  // Left alone, Tesseract starts OpenMP threads inside each recognition: for a tenth off one
  // page's time they nearly double its processor time, and pages recognised side by side already
  // use every processor. The setting belongs to the calling thread, so it is made on each call.
  if (tesseract.set_max_active_levels != nullptr) tesseract.set_max_active_levels(0);
  tesseract.set_image(api, gray.data(), static_cast<int>(width), static_cast<int>(height), 1, static_cast<int>(width));
  const int failed = tesseract.recognize(api, nullptr);
  std::vector<OcrLine> lines;
  if (failed == 0) lines = collect_lines(tesseract, api);
  if (failed != 0) return std::unexpected(OcrError::Recognition{"Tesseract could not read the image"});
  return lines;
}

}  // namespace quirelet::ocr
