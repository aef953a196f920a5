/*
 * Fills a table of function pointers from a shared library at run time and shares one copy of it
 * across the process. The loader opens the library and looks each name up; the public accessor
 * runs it under a mutex until an attempt succeeds, then keeps returning the same pointer. A table
 * is handed out only when the required names were all found, but the OpenMP entry may still be
 * null and needs a check before use.
 */
#include "tesseract_library.hpp"

#include <dlfcn.h>

#include <mutex>

namespace quirelet::ocr {
namespace {

template <typename Function>
bool bind(void* handle, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(::dlsym(handle, name));
  return slot != nullptr;
}

std::expected<TesseractLibrary, std::string> load() {
  void* handle = ::dlopen(kTesseractLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Read at once, because a later dl call can replace the message.
    const char* reason = ::dlerror();
    return std::unexpected(reason != nullptr ? std::string(reason) : "the library cannot be loaded");
  }
  TesseractLibrary library;
  const char* missing = nullptr;
  // Keeps the first name that fails and skips the required lookups after it.
  const auto need = [&](const char* name, auto& slot) {
    if (missing == nullptr && !bind(handle, name, slot)) missing = name;
  };
  need("TessBaseAPICreate", library.create);
  need("TessBaseAPIDelete", library.destroy);
  need("TessBaseAPIInit5", library.init_from_memory);
  need("TessBaseAPIEnd", library.end);
  need("TessBaseAPIClearPersistentCache", library.clear_persistent_cache);
  need("TessBaseAPISetPageSegMode", library.set_page_seg_mode);
  need("TessBaseAPISetImage", library.set_image);
  need("TessBaseAPIRecognize", library.recognize);
  need("TessBaseAPIClear", library.clear);
  need("TessBaseAPIGetIterator", library.get_iterator);
  need("TessResultIteratorDelete", library.delete_iterator);
  need("TessResultIteratorGetPageIteratorConst", library.page_iterator);
  need("TessResultIteratorNext", library.next);
  need("TessResultIteratorGetUTF8Text", library.utf8_text);
  need("TessPageIteratorIsAtBeginningOf", library.is_at_beginning_of);
  need("TessPageIteratorBoundingBox", library.bounding_box);
  need("TessDeleteText", library.delete_text);
  // Looked up in the library's dependencies too; its absence only leaves Tesseract's threads be.
  bind(handle, "omp_set_max_active_levels", library.set_max_active_levels);
  if (missing != nullptr) {
    ::dlclose(handle);
    return std::unexpected(std::string("the library has no function ") + missing);
  }
  // The handle stays open, since closing it could unmap the code these pointers lead to.
  return library;
}

}  // namespace

std::expected<const TesseractLibrary*, std::string> tesseract_library() {
  static std::mutex lock;
  static const TesseractLibrary* loaded = nullptr;
  // Held during the load too, so two first callers cannot both load.
  const std::scoped_lock guard(lock);
  if (loaded != nullptr) return loaded;
  auto library = load();
  if (!library) return std::unexpected(library.error());
  loaded = new TesseractLibrary(*library);  // kept to the end, as the library itself is
  return loaded;
}

}  // namespace quirelet::ocr
