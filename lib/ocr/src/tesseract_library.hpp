#pragma once
// Tesseract loaded when text recognition is first asked for, not when the program starts: with
// the libraries it pulls in, binding it at start-up cost every run of the command-line program
// more time than opening a long document, though few runs recognise anything.
#include <tesseract/baseapi.h>
#include <tesseract/capi.h>

#include <expected>
#include <string>

namespace quirelet::ocr {

// The functions of Tesseract's C interface that recognition calls.
struct TesseractLibrary {
  decltype(&::TessBaseAPICreate) create = nullptr;
  decltype(&::TessBaseAPIDelete) destroy = nullptr;
  decltype(&::TessBaseAPIInit5) init_from_memory = nullptr;
  decltype(&::TessBaseAPIEnd) end = nullptr;
  decltype(&::TessBaseAPIClearPersistentCache) clear_persistent_cache = nullptr;
  decltype(&::TessBaseAPISetPageSegMode) set_page_seg_mode = nullptr;
  decltype(&::TessBaseAPISetImage) set_image = nullptr;
  decltype(&::TessBaseAPIRecognize) recognize = nullptr;
  decltype(&::TessBaseAPIClear) clear = nullptr;
  decltype(&::TessBaseAPIGetIterator) get_iterator = nullptr;
  decltype(&::TessResultIteratorDelete) delete_iterator = nullptr;
  decltype(&::TessResultIteratorGetPageIteratorConst) page_iterator = nullptr;
  decltype(&::TessResultIteratorNext) next = nullptr;
  decltype(&::TessResultIteratorGetUTF8Text) utf8_text = nullptr;
  decltype(&::TessPageIteratorIsAtBeginningOf) is_at_beginning_of = nullptr;
  decltype(&::TessPageIteratorBoundingBox) bounding_box = nullptr;
  decltype(&::TessDeleteText) delete_text = nullptr;
  // OpenMP's, reached through Tesseract's own dependencies; none when it was built without it.
  void (*set_max_active_levels)(int) = nullptr;
};

// The file name the library is loaded by.
inline constexpr const char* kTesseractLibraryName = QUIRELET_TESSERACT_LIBRARY;

// The library, loaded on the first call and kept for the life of the process (unloading it
// while its caches are torn down at exit is not safe); the reason when it cannot be loaded or
// lacks one of the functions. A failure is tried again on the next call.
[[nodiscard]] std::expected<const TesseractLibrary*, std::string> tesseract_library();

}  // namespace quirelet::ocr
