#pragma once
// Small form documents written in PDF syntax for the forms tests: object 1 the catalog, 2 the
// page tree, 3 the one page, 4 the /AcroForm dictionary, then the caller's objects from 5 on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::forms::test {

inline cos::CosDocument load_bytes(const std::string& file) {
  auto loaded = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())), std::nullopt,
                                   cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(loaded.has_value());
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

// `acroform` is the inside of the /AcroForm dictionary; `annots` the page's /Annots value.
inline cos::CosDocument form_document(const std::string& acroform, const std::string& annots,
                                      const std::vector<std::string>& bodies, const std::string& page_extra = "") {
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " " + page_extra + " >>");
  builder.add("<< " + acroform + " >>");
  for (const auto& body : bodies) builder.add(body);
  return load_bytes(builder.build("/Root 1 0 R"));
}

inline std::vector<std::uint8_t> save_bytes(const cos::CosDocument& doc) {
  auto saved = cos::save(doc, cos::SaveOptions{});
  EXPECT_TRUE(saved.has_value());
  return saved ? *saved : std::vector<std::uint8_t>{};
}

inline const FormField* find_field(const std::vector<FormField>& fields, std::string_view name) {
  for (const auto& field : fields)
    if (field.name == name) return &field;
  return nullptr;
}

// The first value of the named field, read afresh; "<none>" when it has none or is missing.
inline std::string value_of(const cos::CosDocument& doc, std::string_view name) {
  const auto fields = collect_fields(doc);
  const FormField* field = find_field(fields, name);
  if (field == nullptr || field->values.empty()) return "<none>";
  return field->values.front();
}

// A terminal text field merged with its widget, listed on the page.
inline std::string text_field(const std::string& name, const std::string& rect, const std::string& extra = "") {
  return "<< /FT /Tx /T (" + name + ") /Type /Annot /Subtype /Widget /Rect [" + rect + "] /P 3 0 R " + extra + " >>";
}

}  // namespace quirelet::forms::test
