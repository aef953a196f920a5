// Page trees with shared nodes, repeated pages, invalid kids and cycles: `info`, `text --page`,
// `render --page` and `edit --rotate` must agree on the pages and their order, and on what qpdf
// counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pdf_oracles.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

using quirelet::testing::ProgramStreams;
using quirelet::testing::run_program;

// Objects: 1 catalog, 2 the tree root as given, 3 the font, 4 and 5 pages "A" (100 pt wide) and
// "B" (200 pt wide) with their contents 6 and 7, then `extra` from 8 on.
std::string tree(std::string_view root, const std::vector<std::string>& extra = {}) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add(root);
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const std::string resources = " /Resources << /Font << /F1 3 0 R >> >>";
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R" + resources + " >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 7 0 R" + resources + " >>");
  pdf.add_stream("", "BT /F1 12 Tf 10 50 Td (Alpha) Tj ET");
  pdf.add_stream("", "BT /F1 12 Tf 10 50 Td (Beta) Tj ET");
  for (const std::string& object : extra) pdf.add(object);
  return pdf.build("/Root 1 0 R");
}

struct TreeCase {
  const char* name;
  std::string file;
  std::vector<std::string> pages;  // "A" or "B" per page, in order
};

std::vector<TreeCase> tree_cases() {
  return {
      {"a node shared by two parents",
       tree("<< /Type /Pages /Kids [8 0 R 9 0 R] /Count 2 >>",
            {"<< /Type /Pages /Kids [10 0 R] /Count 1 >>", "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
             "<< /Type /Pages /Kids [5 0 R] /Count 1 >>"}),
       {"B", "B"}},
      {"a shared node before a page of its own",
       tree("<< /Type /Pages /Kids [8 0 R 8 0 R 4 0 R] /Count 3 >>", {"<< /Type /Pages /Kids [5 0 R] /Count 1 >>"}),
       {"B", "B", "A"}},
      {"a page listed twice", tree("<< /Type /Pages /Kids [4 0 R 5 0 R 4 0 R] /Count 3 >>"), {"A", "B", "A"}},
      {"null, an integer and a missing object among the kids",
       tree("<< /Type /Pages /Kids [null 4 0 R 17 40 0 R 5 0 R] /Count 2 >>"),
       {"A", "B"}},
      {"a kid that is an array",
       tree("<< /Type /Pages /Kids [4 0 R 8 0 R 5 0 R] /Count 2 >>", {"[1 2 3]"}),
       {"A", "B"}},
      {"a cycle back to the root",
       tree("<< /Type /Pages /Kids [8 0 R 5 0 R] /Count 2 >>", {"<< /Type /Pages /Kids [4 0 R 2 0 R] /Count 1 >>"}),
       {"A", "B"}},
  };
}

// The page a displayed width stands for, at 72 dpi.
std::string page_of_width(int width) {
  if (width == 100) return "A";
  if (width == 200) return "B";
  return "width " + std::to_string(width);
}

class PageTreeCommands : public ProgramFolder {
 protected:
  // The page `render --page` draws, told by its width in the summary line.
  std::string rendered(const std::string& in, int page) {
    const ProgramStreams got =
        run({"render", in, "--page", std::to_string(page), "--dpi", "72", "--out", path("page.pam")});
    if (got.exit_code != 0) return "error: " + got.err;
    const std::size_t colon = got.err.find(": ");
    if (colon == std::string::npos) return "no summary: " + got.err;
    return page_of_width(std::stoi(got.err.substr(colon + 2)));
  }

  std::string text_of(const std::string& in, int page) {
    const ProgramStreams got = run({"text", in, "--page", std::to_string(page)});
    if (got.exit_code != 0) return "error: " + got.err;
    if (got.out.find("Alpha") != std::string::npos) return "A";
    if (got.out.find("Beta") != std::string::npos) return "B";
    return "text: " + got.out;
  }
};

TEST_F(PageTreeCommands, EveryCommandCountsThePagesQpdfCounts) {
  const bool have_qpdf = std::filesystem::exists("/usr/bin/qpdf");
  for (const TreeCase& c : tree_cases()) {
    SCOPED_TRACE(c.name);
    const std::string in = write("tree.pdf", c.file);
    const int count = static_cast<int>(c.pages.size());
    if (have_qpdf) {
      EXPECT_EQ(qpdf_pages(in), count);
    }
    const ProgramStreams info = run({"info", in});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_EQ(nlohmann::json::parse(info.out)["pages"], count);
    for (int page = 1; page <= count; ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(text_of(in, page), c.pages[page - 1]);
      EXPECT_EQ(rendered(in, page), c.pages[page - 1]);
    }
    EXPECT_NE(run({"render", in, "--page", std::to_string(count + 1), "--out", path("past.pam")}).exit_code, 0);

    // The page rotated is the page the other commands call N; pdfinfo shows it turned.
    const std::string out = path("rotated.pdf");
    const ProgramStreams edit = run({"edit", in, "--rotate", std::to_string(count) + ":90", "--out", out});
    ASSERT_EQ(edit.exit_code, 0) << edit.err;
    const PdfFacts facts = pdfinfo_facts(out);
    if (facts.read) {
      ASSERT_EQ(facts.rotations.size(), c.pages.size());
      EXPECT_EQ(facts.rotations.back(), 90);
      EXPECT_EQ(facts.sizes.back(), c.pages.back() == "A" ? "100 x 100" : "200 x 100");
    }
    if (have_qpdf) {
      EXPECT_EQ(qpdf_pages(out), count);
    }
  }
}

TEST_F(PageTreeCommands, AWideSharedTreeIsBoundedNotWalkedForEver) {
  // Each of 40 nodes lists the next one twice: 2^40 listings of page A in a file of 2 KB.
  std::vector<std::string> nodes;
  constexpr int kLevels = 40;
  for (int k = 0; k < kLevels; ++k) {
    const std::string next = k + 1 < kLevels ? std::to_string(9 + k) + " 0 R" : "4 0 R";
    nodes.push_back("<< /Type /Pages /Kids [" + next + " " + next + "] >>");
  }
  const std::string in = write("wide.pdf", tree("<< /Type /Pages /Kids [8 0 R] >>", nodes));
  const ProgramStreams info = run({"info", in});
  if (info.exit_code == 0) {
    const int pages = nlohmann::json::parse(info.out)["pages"];
    EXPECT_GT(pages, 0);
    EXPECT_LE(pages, 1'000'000);
  } else {
    EXPECT_NE(info.err, "");
  }
  EXPECT_EQ(rendered(in, 1), "A");
}

}  // namespace
}  // namespace quirelet::cli
