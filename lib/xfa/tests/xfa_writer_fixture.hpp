/*
 * Supplies writer tests with input and reads their output back. A small PDF is built in memory and
 * loaded, and placed widgets and text items are filled in by hand to go onto its page. To inspect
 * a result, lookups start at the trailer and step through the catalog to the AcroForm, and a
 * missing entry yields an empty value instead of a null pointer. A scratch folder holds files for
 * programs run outside the test and deletes them when it goes out of scope.
 */
#pragma once
// Laid-out pages built by hand, a host document to write them into, and reading back what the
// writer stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/xfa/layout_items.hpp"
#include "xfa_fixture.hpp"

namespace quirelet::xfa::testing {

// A placeholder page, an empty AcroForm held by reference and a catalog.
inline cos::CosDocument host_document() {
  // The order of the add calls matters: the page tree names its kid as 4 0 R and the catalog names
  // its pages as 2 0 R, so the form must come first, then pages, catalog and page.
  quirelet::testing::PdfBuilder builder;
  const int form = builder.add("<< /Fields [] >>");
  const int pages = builder.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  const int catalog = builder.add("<< /Type /Catalog /Pages 2 0 R /AcroForm " + std::to_string(form) + " 0 R >>");
  builder.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 612 792] >>");
  return load(builder.build("/Root " + std::to_string(catalog) + " 0 R"));
}

// The result points into the object that `ref` holds, so keep that ObjectRef alive while using it.
inline const cos::CosDictionary& dict_of(const cos::ObjectRef& ref) {
  static const cos::CosDictionary empty;
  const cos::CosDictionary* dict = ref ? ref->dictionary_of() : nullptr;
  return dict != nullptr ? *dict : empty;
}

inline cos::ObjectRef deref(const cos::CosDocument& document, const cos::CosObject* value) {
  if (value == nullptr) return std::make_shared<const cos::CosObject>();
  return document.resolve(*value);
}

inline cos::ObjectRef catalog_of(const cos::CosDocument& document) {
  return deref(document, document.trailer().get("Root"));
}

inline cos::ObjectRef acroform_of(const cos::CosDocument& document) {
  // The temporary catalog lives until the end of this full expression, long enough for the entry
  // to be resolved.
  return deref(document, dict_of(catalog_of(document)).get("AcroForm"));
}

// The decoded bytes of a stream object, as text.
inline std::string stream_text(const cos::CosDocument& document, const cos::CosObject* value) {
  const cos::ObjectRef object = deref(document, value);
  const cos::CosStream* stream = object ? object->as_stream() : nullptr;
  // No value, a value that is no stream and a failed decode all come back as empty text.
  if (stream == nullptr) return {};
  auto decoded = stream->decode(1 << 24);
  return decoded ? std::string(decoded->begin(), decoded->end()) : std::string();
}

inline PlacedWidget text_widget(std::string name, double x, double y, double width, double height) {
  PlacedWidget widget;
  widget.name = name;
  // The name "city" gives "form1[0].city[0]".
  widget.som = "form1[0]." + name + "[0]";
  widget.kind = WidgetKind::Text{};
  widget.x = x;
  widget.y = y;
  widget.width = width;
  widget.height = height;
  widget.border_colour = XfaColor{0, 0, 0};
  widget.border_width = 0.5;
  widget.border_style = EdgeMode::Solid;
  return widget;
}

inline PlacedItem::Text text_item(std::string text, double x, double baseline) {
  return PlacedItem::Text{std::move(text), PlacedFont{}, x, baseline};
}

// A folder of its own for files that outside tools read, removed with the test.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quirelet-xfa-XXXXXX").string();
    // mkdtemp replaces the six X in the buffer itself, so `pattern` holds the real folder name
    // afterwards; on failure the path stays empty.
    path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  // A copy would remove the same folder a second time, while the other still used it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path / name;
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the path is handed on.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
};

inline bool tool_installed(const char* path) {
  return std::filesystem::exists(path);
}

}  // namespace quirelet::xfa::testing
