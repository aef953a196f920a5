#pragma once
// Small documents written in the tests: object 1 is the catalog, 2 the page tree, 3.. the pages,
// and the extra objects follow the pages (the first extra is number 3 + page count).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../src/inspection_collect.hpp"
#include "../src/structure_source.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render::test {

struct DocumentSpec {
  std::string catalog;                 // extra catalog entries
  std::vector<std::string> pages{""};  // extra entries per page
  std::vector<std::string> objects;    // bodies of the extra objects
  std::string trailer;                 // extra trailer entries
};

inline std::string build_document(const DocumentSpec& spec) {
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R " + spec.catalog + " >>");
  std::string kids;
  for (std::size_t i = 0; i < spec.pages.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
  builder.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(spec.pages.size()) + " >>");
  for (const std::string& page : spec.pages)
    builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page + " >>");
  for (const std::string& object : spec.objects) builder.add(object);
  return builder.build("/Root 1 0 R " + spec.trailer);
}

// The first extra object's number for `page_count` pages.
inline int first_extra(std::size_t page_count = 1) {
  return 3 + static_cast<int>(page_count);
}

inline DocumentInspection inspect(const std::string& pdf) {
  auto result = inspect_document(base::SharedBytes(testing::byte_vector(pdf)), std::nullopt);
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().describe());
  return result ? std::move(*result) : DocumentInspection{};
}

// The collector run over the tolerant reader alone, for comparing the two back-ends.
inline DocumentInspection collect_tolerant(const std::string& pdf, std::size_t page_count) {
  auto document = pdf_reader::load_tolerant_document(testing::bytes(pdf), {});
  EXPECT_TRUE(document.has_value());
  DocumentInspection record;
  if (!document) return record;
  for (std::size_t i = 0; i < page_count; ++i) record.pages.push_back({std::to_string(i + 1), {}, 0, 0, 0});
  const TolerantSource source(*document);
  collect_structure(build_inspection_context(source), record);
  return record;
}

inline std::vector<std::string> labels_of(const DocumentInspection& inspection) {
  std::vector<std::string> labels;
  for (const PageInfo& page : inspection.pages) labels.push_back(page.label);
  return labels;
}

}  // namespace quirelet::render::test
