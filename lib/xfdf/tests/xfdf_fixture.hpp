/*
 * Writes small PDF files as text in memory and loads them through the object layer, so that
 * form-data tests start from a parsed document. The sample form fills a two-page skeleton with
 * widgets, and the skeleton passes the finished text to the loader. Object numbers follow the
 * order of adding, so the references written in the strings depend on that order. The other
 * helpers turn fields and bytes into values a test can compare.
 */
#pragma once
// Small documents for the form-data tests: object 1 the catalog, 2 the page tree, 3 and 4 two
// pages, 5 the /AcroForm dictionary, then the caller's objects from 6 on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::xfdf::test {

// The characters are copied into a buffer of their own, so the argument may be a temporary. A
// failed load is recorded and gives a newly created document, so the caller still gets something
// to work on.
inline cos::CosDocument load_text(std::string_view file) {
  auto loaded = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())), std::nullopt,
                                   1ULL << 30);
  EXPECT_TRUE(loaded.has_value());
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

// Both strings are pasted in as PDF text and must be whole arrays, brackets included. The
// annotations go on the first page; the second has none.
inline cos::CosDocument two_page_document(const std::string& fields, const std::string& page_annots,
                                          const std::vector<std::string>& bodies) {
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + page_annots + " >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  builder.add("<< /Fields " + fields + " /DA (/Helv 10 Tf 0 g) >>");
  for (const auto& body : bodies) builder.add(body);
  return load_text(builder.build("/Root 1 0 R"));
}

// Every widget names object 3, the first page, as its page, so the caller must list it in that
// page's /Annots too.
inline std::string widget(const std::string& entries, const std::string& rect) {
  return "<< " + entries + " /Type /Annot /Subtype /Widget /Rect [" + rect + "] /P 3 0 R >>";
}

// Text "name", check box "agree" (on-state Yes), multi-select list "pets", "p" with kid "q",
// read-only text "locked", push button "go": objects 6 to 12.
inline cos::CosDocument sample_form() {
  // Field 9 has no widget of its own, so /Fields lists it and /Annots lists its kid, 10, which
  // inherits /FT from it. Object 13 is the appearance shared by both states of the check box.
  return two_page_document(
      "[6 0 R 7 0 R 8 0 R 9 0 R 11 0 R 12 0 R]", "[6 0 R 7 0 R 8 0 R 10 0 R 11 0 R 12 0 R]",
      {widget("/FT /Tx /T (name) /V (Ann)", "50 700 250 720"),
       widget("/FT /Btn /T (agree) /V /Yes /AS /Yes /AP << /N << /Yes 13 0 R /Off 13 0 R >> >>", "50 660 70 680"),
       widget("/FT /Ch /T (pets) /Ff 2097152 /Opt [(cat) (dog) (owl)] /V [(cat) (owl)]", "50 560 250 640"),
       "<< /T (p) /FT /Tx /Kids [10 0 R] >>",
       "<< /Parent 9 0 R /T (q) /V (deep) /Type /Annot /Subtype /Widget /Rect [50 520 250 540] /P 3 0 R >>",
       widget("/FT /Tx /T (locked) /Ff 1 /V (fixed)", "50 480 250 500"),
       widget("/FT /Btn /T (go) /Ff 65536", "50 440 100 460"),
       "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream"});
}

// Every field's name and its values.
inline std::map<std::string, std::vector<std::string>> field_values(const cos::CosDocument& document) {
  std::map<std::string, std::vector<std::string>> out;
  // A later field of the same name replaces the earlier one's values.
  for (const forms::FormField& field : forms::collect_fields(document)) out[field.name] = field.values;
  return out;
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}
// The span does not own the bytes, so the text must outlive it.
inline std::span<const std::uint8_t> span_of(std::string_view text) {
  return base::byte_view(text);
}

}  // namespace quirelet::xfdf::test
