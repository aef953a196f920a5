// Damaged and unusual page trees: the pages `info` counts, in the order `text --page` shows
// them, are the pages every save writes (in full, as an update, extracted, combined, split or
// with a page deleted), as qpdf counts them and pdftotext reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "pdf_oracles.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

using quirelet::testing::ProgramStreams;

// Starts with a space so it can be glued onto any page dictionary. It has to stand above kPageA
// and kPageB, which copy it while the globals are initialised from top to bottom.
const std::string kResources = " /Resources << /Font << /F1 3 0 R >> >>";
// Both page texts serve twice: tree stores them as objects 4 and 5, and some cases paste them
// straight into a Kids array, where they have no object number of their own.
const std::string kPageA = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R" + kResources + " >>";
const std::string kPageB = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 7 0 R" + kResources + " >>";

// Objects: 1 the catalog, 2 the tree root as given, 3 the font, 4 and 5 pages "Alpha" and
// "Beta" with their contents 6 and 7, then `extra` from 8 on.
std::string tree(std::string_view root, const std::vector<std::string>& extra = {}) {
  // The order of the add calls fixes the object numbers, streams included. One more object put
  // before the font would make every 3 0 R, 6 0 R and 7 0 R in the cases point at something else.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add(root);
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(kPageA);
  pdf.add(kPageB);
  pdf.add_stream("", "BT /F1 12 Tf 10 50 Td (Alpha) Tj ET");
  pdf.add_stream("", "BT /F1 12 Tf 10 50 Td (Beta) Tj ET");
  for (const std::string& object : extra) pdf.add(object);
  return pdf.build("/Root 1 0 R");
}

// The length of texts is also the expected page count, so a blank page needs its "" entry. The
// file member holds the PDF's bytes, not a path.
struct TreeCase {
  const char* name;
  std::string file;
  std::vector<std::string> texts;  // per page, in order; "" for a blank page
};

// The expected texts spell out the rules for odd kids. A kid that is neither page nor node (font,
// catalog, content stream) still takes up a blank page, while a Pages node without Kids adds none.
// /Count, /Type and /Parent don't change the result, a kid leading back to the root is dropped,
// and a page listed twice counts twice.
std::vector<TreeCase> damaged_trees() {
  // The last two cases fall back to a scan, whose results follow the object numbers. With a page
  // at the root, objects 2, 4 and 5 give Beta, Alpha, Beta. With no Kids at the root, 4 and 5 give
  // Alpha and Beta, the annotation 8 is left out, and 9, which has only /Contents, becomes a blank
  // page.
  return {
      {"a page written inside Kids beside a referenced one",
       tree("<< /Type /Pages /Kids [4 0 R " + kPageB + "] /Count 2 >>"),
       {"Alpha", "Beta"}},
      {"both pages written inside Kids",
       tree("<< /Type /Pages /Kids [" + kPageA + " " + kPageB + "] /Count 2 >>"),
       {"Alpha", "Beta"}},
      {"a node written inside Kids",
       tree("<< /Type /Pages /Kids [4 0 R << /Type /Pages /Kids [5 0 R] /Count 1 >>] /Count 2 >>"),
       {"Alpha", "Beta"}},
      {"a kid naming the font", tree("<< /Type /Pages /Kids [4 0 R 3 0 R 5 0 R] /Count 3 >>"), {"Alpha", "", "Beta"}},
      {"a kid naming the catalog",
       tree("<< /Type /Pages /Kids [4 0 R 1 0 R 5 0 R] /Count 3 >>"),
       {"Alpha", "", "Beta"}},
      {"a kid naming a content stream",
       tree("<< /Type /Pages /Kids [4 0 R 7 0 R 5 0 R] /Count 3 >>"),
       {"Alpha", "", "Beta"}},
      {"a Pages node without Kids among the kids",
       tree("<< /Type /Pages /Kids [4 0 R 8 0 R 5 0 R] /Count 2 >>", {"<< /Type /Pages /Count 0 /Parent 2 0 R >>"}),
       {"Alpha", "Beta"}},
      {"a node without Type",
       tree("<< /Type /Pages /Kids [8 0 R] /Count 2 >>", {"<< /Kids [4 0 R 5 0 R] /Count 2 /Parent 2 0 R >>"}),
       {"Alpha", "Beta"}},
      {"a node typed /Page",
       tree("<< /Type /Pages /Kids [8 0 R] /Count 2 >>", {"<< /Type /Page /Kids [4 0 R 5 0 R] /Parent 2 0 R >>"}),
       {"Alpha", "Beta"}},
      {"a page without Type",
       tree("<< /Type /Pages /Kids [4 0 R 8 0 R] /Count 2 >>",
            {"<< /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 7 0 R" + kResources + " >>"}),
       {"Alpha", "Beta"}},
      {"kids whose /Parent names another node",
       tree("<< /Type /Pages /Kids [8 0 R] /Count 2 >>",
            {"<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /Parent 1 0 R >>"}),
       {"Alpha", "Beta"}},
      {"a /Count that miscounts", tree("<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 7 >>"), {"Alpha", "Beta"}},
      {"a kid looping back to the root",
       tree("<< /Type /Pages /Kids [8 0 R 5 0 R] /Count 2 >>", {"<< /Type /Pages /Kids [4 0 R 2 0 R] /Count 1 >>"}),
       {"Alpha", "Beta"}},
      {"a page reached twice",
       tree("<< /Type /Pages /Kids [4 0 R 5 0 R 4 0 R] /Count 3 >>"),
       {"Alpha", "Beta", "Alpha"}},
      {"a page at the root: the pages a scan of the file finds",
       tree("<< /Type /Page /MediaBox [0 0 100 100] /Contents 7 0 R" + kResources + " >>"),
       {"Beta", "Alpha", "Beta"}},
      {"a root without Kids: pages by a scan that leaves annotations out",
       tree("<< /Type /Pages /Count 2 >>",
            {"<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents (note) >>", "<< /Contents (loose) >>"}),
       {"Alpha", "Beta", ""}},
  };
}

class PageTreeSaves : public ProgramFolder {
 protected:
  // The texts pdftotext reads from `file` page by page, with qpdf's page count beside them.
  struct Read {
    // The same value qpdf_pages returns on failure; want never yields it, so an unreadable file
    // can't compare equal.
    int qpdf_pages = -1;
    std::vector<std::string> texts;
    friend bool operator==(const Read&, const Read&) = default;
    friend void PrintTo(const Read& read, std::ostream* out) {
      *out << read.qpdf_pages << " pages to qpdf, texts";
      // The brackets make blank pages visible in a failure message: Alpha and a blank page print
      // as [Alpha] [].
      for (const std::string& text : read.texts) *out << " [" << text << "]";
    }
  };
  static Read read(const std::string& file) { return {qpdf_pages(file), pdftotext_pages(file)}; }
  static Read want(const std::vector<std::string>& texts) { return {static_cast<int>(texts.size()), texts}; }

  // Gives -1 when info fails. Output that isn't JSON, or has no number under "pages", throws
  // instead.
  static int info_pages(const std::string& in) {
    const ProgramStreams info = run({"info", in});
    return info.exit_code == 0 ? nlohmann::json::parse(info.out)["pages"].get<int>() : -1;
  }

  // The pages `info` counts and `text --page` reads, one by one.
  std::vector<std::string> shown(const std::string& in) {
    const int count = info_pages(in);
    // No case expects this text, so a failing info shows up in the comparison instead of passing
    // for a document without pages.
    if (count < 0) return {"info failed"};
    std::vector<std::string> texts;
    for (int page = 1; page <= count; ++page) {
      const ProgramStreams got = run({"text", in, "--page", std::to_string(page)});
      const std::size_t first = got.out.find_first_not_of(" \n\f");
      // The blank case must be decided before substr, which throws when it starts at npos. For two
      // spaces, Alpha and a newline, first is 2 and the last kept character is at 6, so 6 - 2 + 1
      // = 5 characters remain.
      texts.push_back(got.exit_code != 0 ? "error: " + got.err
                      : first == std::string::npos
                          ? std::string()
                          : got.out.substr(first, got.out.find_last_not_of(" \n\f") - first + 1));
    }
    return texts;
  }

  void expect_written(const ProgramStreams& got, const std::string& out, const std::vector<std::string>& texts) {
    // Leaves only this helper, so the other kinds of save still run. It has to come first: the
    // output names are reused for each tree, and after a failed save the previous tree's file
    // could be read.
    ASSERT_EQ(got.exit_code, 0) << got.err;
    EXPECT_EQ(read(out), want(texts));
    // qpdf exits with 2 for errors and 3 for warnings alone; warnings are accepted here, unlike in
    // qpdf_checks.
    EXPECT_NE(quirelet::testing::run_program({"/usr/bin/qpdf", "--check", out}).exit_code, 2) << "qpdf finds errors";
    EXPECT_EQ(info_pages(out), static_cast<int>(texts.size())) << "the written file shows its pages";
  }
};

bool have_peers() {
  return std::filesystem::exists("/usr/bin/qpdf") && std::filesystem::exists("/usr/bin/pdftotext");
}

TEST_F(PageTreeSaves, EverySaveWritesThePagesInfoShowsInTheirOrder) {
  if (!have_peers()) GTEST_SKIP() << "qpdf or pdftotext missing";
  for (const TreeCase& c : damaged_trees()) {
    SCOPED_TRACE(c.name);
    const std::string in = write("in.pdf", c.file);
    // Settles the program's own view before any save is compared with it. A mismatch ends the
    // whole test, so later trees aren't tried.
    ASSERT_EQ(shown(in), c.texts);
    std::vector<std::string> twice = c.texts;
    twice.insert(twice.end(), c.texts.begin(), c.texts.end());
    std::string all_pages;
    for (std::size_t page = 1; page <= c.texts.size(); ++page) {
      all_pages += (page > 1 ? "," : "") + std::to_string(page);
    }
    {
      SCOPED_TRACE("edit --full");
      expect_written(run({"edit", in, "--full", "--out", path("full.pdf")}), path("full.pdf"), c.texts);
    }
    {
      SCOPED_TRACE("edit --title, written as an update");
      expect_written(run({"edit", in, "--title", "T", "--out", path("update.pdf")}), path("update.pdf"), c.texts);
    }
    {
      SCOPED_TRACE("extract every page");
      expect_written(run({"extract", in, "--pages", all_pages, "--out", path("extract.pdf")}), path("extract.pdf"),
                     c.texts);
    }
    {
      SCOPED_TRACE("combine two copies");
      expect_written(run({"combine", in, in, "--out", path("combined.pdf")}), path("combined.pdf"), twice);
    }
    {
      SCOPED_TRACE("delete the first page");
      // Needs at least one text, which each tree has. Deleting goes by position, not by object:
      // for Alpha, Beta, Alpha, where both Alphas are object 4, the rest must be Beta, Alpha.
      const std::vector<std::string> rest(c.texts.begin() + 1, c.texts.end());
      expect_written(run({"edit", in, "--delete", "1", "--out", path("deleted.pdf")}), path("deleted.pdf"), rest);
    }
    {
      SCOPED_TRACE("split every page");
      // A tree of three pages leaves three parts behind; without this, a later split that wrote
      // too few files could be judged by the old ones.
      std::filesystem::remove_all(path("parts"));
      const ProgramStreams got = run({"split", in, "--every", "1", "--out-dir", path("parts")});
      ASSERT_EQ(got.exit_code, 0) << got.err;
      for (std::size_t page = 1; page <= c.texts.size(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(read(path("parts/in-p" + std::to_string(page) + ".pdf")), want({c.texts[page - 1]}));
      }
    }
  }
}

}  // namespace
}  // namespace quirelet::cli
