#pragma once
// Font dictionaries for the font tests: read from text with no document behind them, or
// resolved from a small PDF file written in the test (for streams and references).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret::testing {

// The text must outlive the dictionary: dictionaries borrow their source bytes.
inline pdf_syntax::SyntaxDict dict_of(std::string_view text) {
  pdf_syntax::SyntaxReader reader(quirelet::testing::bytes(text));
  auto dict = reader.read_dict(pdf_syntax::SyntaxContext::detached(false));
  EXPECT_TRUE(dict.has_value()) << text;
  return dict.value_or(pdf_syntax::SyntaxDict());
}

// A file of numbered objects (1 is the catalog, 2 an empty page tree, the test's own from 3)
// that stays open while the fixture lives.
class FontDocument {
 public:
  FontDocument() {
    builder_.add("<< /Type /Catalog /Pages 2 0 R >>");
    builder_.add("<< /Type /Pages /Kids [] /Count 0 >>");
  }
  int add(std::string_view body) { return builder_.add(body); }
  int add_stream(std::string_view entries, std::string_view data) { return builder_.add_stream(entries, data); }

  // The dictionary of object `number`; call after every object is added.
  pdf_syntax::SyntaxDict dict(int number) {
    open();
    const auto dict = pdf_syntax::SyntaxContext::bound(*xref_).resolve_dict(pdf_syntax::SyntaxObjectId{number, 0});
    EXPECT_TRUE(dict.has_value()) << "object " << number;
    return dict.value_or(pdf_syntax::SyntaxDict());
  }

 private:
  void open() {
    if (xref_) return;
    const std::string file = builder_.build("/Root 1 0 R");
    auto opened = pdf_syntax::find_startxref(base::SharedBytes(quirelet::testing::byte_vector(file)), {});
    ASSERT_TRUE(opened.has_value()) << "the fixture does not open";
    xref_ = *opened;
  }

  quirelet::testing::PdfBuilder builder_;
  std::shared_ptr<pdf_syntax::SyntaxXref> xref_;
};

}  // namespace quirelet::pdf_interpret::testing
