#pragma once
// Opens small PDF files written in a test for the typed-access and page tests, and damages
// their cross-reference tables on purpose.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/xref.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax::testing {

// Points the table entry of object `number` at `offset` (the file keeps its length).
inline void set_xref_offset(std::string& file, int number, std::size_t offset) {
  std::size_t at = file.rfind("\nxref\n") + 6;
  at = file.find('\n', at) + 1;  // past "0 N"
  at += 20 * static_cast<std::size_t>(number);
  char digits[11];
  std::snprintf(digits, sizeof digits, "%010zu", offset);
  file.replace(at, 10, digits);
}

// The offset at which "N G obj" of object `number` starts.
inline std::size_t object_offset(const std::string& file, int number) {
  const std::string header = "\n" + std::to_string(number) + " 0 obj";
  return file.find(header) + 1;
}

inline std::shared_ptr<SyntaxXref> open_xref(const std::string& file) {
  auto opened = find_startxref(base::SharedBytes(quirelet::testing::byte_vector(file)), {});
  if (!opened) {
    ADD_FAILURE() << "the fixture does not open";
    return nullptr;
  }
  return *opened;
}

// A catalog (object 1) and an empty page tree (object 2), then the test's own objects from 3.
inline quirelet::testing::PdfBuilder builder_with_catalog() {
  quirelet::testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [] /Count 0 >>");
  return builder;
}

}  // namespace quirelet::pdf_syntax::testing
