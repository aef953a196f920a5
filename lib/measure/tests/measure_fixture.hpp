#pragma once
// Small documents written in the tests: one or more pages whose dictionaries and content the
// test gives, loaded with the object layer.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::measure::testing {

// Object 1 the catalog, 2 the page tree, 3.. the pages in order (each "<< /Type /Page /Parent
// 2 0 R" + its entries + ">>"), then `extra` objects numbered on from there.
inline cos::CosDocument document_with_pages(const std::vector<std::string>& pages,
                                            const std::vector<std::string>& extra = {}) {
  quirelet::testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
  builder.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (const std::string& page : pages) builder.add("<< /Type /Page /Parent 2 0 R " + page + " >>");
  for (const std::string& object : extra) builder.add(object);
  const std::string file = builder.build("/Root 1 0 R");
  auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(file)), std::nullopt,
                                   cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(loaded.has_value());
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

inline std::string stream_object(std::string_view entries, std::string_view data) {
  return "<< " + std::string(entries) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         std::string(data) + "\nendstream";
}

// The default scale's Measure dictionary: 1/72 inch per user unit, 2 decimals.
inline constexpr std::string_view kInchMeasure =
    "<< /Type /Measure /Subtype /RL /R (1 pt = 0.013888888888888888 in) "
    "/X [<< /U (in) /C 0.013888888888888888 /D 100 >>] /D [<< /U (in) /C 1 /D 100 >>] "
    "/A [<< /U (in^2) /C 1 /D 100 >>] >>";

}  // namespace quirelet::measure::testing
