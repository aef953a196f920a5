#pragma once
// Every way pages leave their document for another (extracted alone, split into parts, combined,
// inserted into a document of its own), each written out and held against the source page by
// page: poppler must read the same text and draw as many images.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "organize_fixture.hpp"
#include "poppler_oracle.hpp"
#include "quirelet/organize/combine.hpp"
#include "quirelet/organize/extract.hpp"
#include "quirelet/organize/import.hpp"

namespace quirelet::organize::test {

// A written document and, page by page from its first, the source page each shows.
struct CarriedPages {
  std::string what;
  CosDocument doc;
  std::vector<std::uint64_t> source_pages;
};

inline std::vector<CarriedPages> carry_pages(const CosDocument& source, std::uint64_t count) {
  std::vector<std::uint64_t> every(count);
  std::iota(every.begin(), every.end(), 0);
  std::vector<CarriedPages> out;
  const auto subset = [&](std::string what, std::vector<std::uint64_t> pages) {
    auto written = write_page_subset(source, pages);
    EXPECT_TRUE(written.has_value()) << what;
    if (written) out.push_back({std::move(what), std::move(*written), std::move(pages)});
  };
  for (std::uint64_t p = 0; p < count; ++p) subset("extract of page " + std::to_string(p + 1), {p});
  for (const auto& [start, end] : plan_split_points(count, EveryN{2})) {
    subset("split part from page " + std::to_string(start + 1),
           std::vector<std::uint64_t>(every.begin() + static_cast<std::ptrdiff_t>(start),
                                      every.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  if (auto combined = combine_files({{"one", source, std::nullopt}, {"two", source, std::nullopt}})) {
    std::vector<std::uint64_t> twice = every;
    twice.insert(twice.end(), every.begin(), every.end());
    out.push_back({"combine", std::move(*combined), std::move(twice)});
  } else {
    ADD_FAILURE() << "combine: " << combined.error().describe();
  }
  CosDocument inserted = new_document(1);
  if (auto imported = import_pages(inserted, source, every, 0)) {
    out.push_back({"insert", std::move(inserted), every});
  } else {
    ADD_FAILURE() << "insert: " << imported.error().describe();
  }
  return out;
}

// Writes each carried document and checks it with qpdf and poppler against `source_file`.
inline void expect_pages_drawn_as_in(const std::filesystem::path& source_file, const CosDocument& source,
                                     std::uint64_t count) {
  Scratch scratch;
  for (const CarriedPages& carried : carry_pages(source, count)) {
    SCOPED_TRACE(carried.what);
    const auto file = scratch.write("carried.pdf", save_bytes(carried.doc));
    EXPECT_EQ(testing::run_shell("qpdf --check " + quoted(file) + " >/dev/null 2>&1").exit_code, 0);
    for (std::size_t page = 0; page < carried.source_pages.size(); ++page) {
      const std::uint64_t from = carried.source_pages[page];
      EXPECT_EQ(page_text(file, page), page_text(source_file, from)) << "page " << page + 1;
      EXPECT_EQ(drawn_images(file, page), drawn_images(source_file, from)) << "page " << page + 1;
    }
  }
}

}  // namespace quirelet::organize::test
