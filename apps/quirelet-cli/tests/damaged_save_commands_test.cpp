// Damaged files the program opens and draws, written again by `edit` (in full and as an update)
// and `combine`: qpdf and mutool must find the pages the program shows, or the command refuses
// and the file it would have replaced keeps its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_oracles.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

using quirelet::testing::ProgramStreams;
using quirelet::testing::run_program;

constexpr std::string_view kContent = "BT /F1 12 Tf 72 700 Td (Hi) Tj ET";

bool have_oracles() {
  return std::filesystem::exists("/usr/bin/qpdf") && std::filesystem::exists("/usr/bin/mutool");
}

std::string with_content(quirelet::testing::PdfBuilder& pdf) {
  pdf.add_stream("", kContent);
  return pdf.build("/Root 1 0 R");
}

// The catalog (1), the tree node (2) as given, one page (3) under it, its content (4).
std::string one_page_under(std::string_view node, std::string_view page_contents = "4 0 R") {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add(node);
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::string(page_contents) + " >>");
  return with_content(pdf);
}

// The catalog names a tree node (2) the file does not hold: its cross-reference entry points
// into blanks where the object once was. The page (3) is still there, saying it is a page with
// `page_type` or not at all.
std::string node_that_is_nowhere(std::string_view page_type = "/Type /Page") {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< " + std::string(page_type) + " /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  std::string file = with_content(pdf);
  quirelet::testing::blank_object(file, 2);
  return file;
}

// "Pages: N" of `mutool info`, or none when it prints no count.
std::optional<int> mutool_pages(const std::string& path) {
  const auto run = run_program({"/usr/bin/mutool", "info", path}, true);
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Pages: ")) return std::stoi(line.substr(7));
  }
  return std::nullopt;
}

int qpdf_check(const std::string& path) {
  return run_program({"/usr/bin/qpdf", "--check", path}).exit_code;
}

// A chain of `depth` nodes below the root, each holding a page and the next node: deeper than
// the renderer walks, so it shows fewer pages than the objects hold (and than peers show).
std::string chain_deeper_than_shown(int depth) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] >>");
  pdf.add_stream("", kContent);
  for (int k = 0; k < depth; ++k) {
    const int node = 4 + 2 * k;
    const std::string next = k + 1 < depth ? " " + std::to_string(node + 2) + " 0 R" : "";
    pdf.add("<< /Type /Pages /Kids [" + std::to_string(node + 1) + " 0 R" + next + "] >>");
    pdf.add("<< /Type /Page /MediaBox [0 0 612 792] /Contents 3 0 R >>");
  }
  return pdf.build("/Root 1 0 R");
}

struct DamagedCase {
  const char* name;
  std::string file;
  // What the command says instead of writing: the object layer cannot hold the pages the
  // renderer shows.
  const char* refusal = nullptr;
  int pages = 1;  // what the program shows, and the peers must count in what it writes
};

std::vector<DamagedCase> damaged_cases() {
  return {
      {"tree node that is nowhere in the file", node_that_is_nowhere()},
      {"node without /Count", one_page_under("<< /Type /Pages /Kids [3 0 R] >>")},
      {"/Count that is not a number", one_page_under("<< /Type /Pages /Kids [3 0 R] /Count /One >>")},
      {"kids that include the node itself", one_page_under("<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>")},
      {"node that is a stream",
       one_page_under("<< /Type /Pages /Kids [3 0 R] /Count 1 /Length 0 >>\nstream\n\nendstream")},
      {"page with a dangling content reference",
       one_page_under("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "[4 0 R 9 0 R]")},
      {"untyped page under a tree node that is nowhere", node_that_is_nowhere("")},
      {"page listed twice", one_page_under("<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>"), nullptr, 2},
      {"tree deeper than the pages shown", chain_deeper_than_shown(300),
       "the file shows 256 pages but its objects hold 300 pages"},
  };
}

class DamagedSaves : public ProgramFolder {
 protected:
  // The written file is read by both peers with the case's pages and no error; or, for a refusal,
  // the command failed and `target` still holds `before` (or, with nothing before, is absent).
  void expect_written(const DamagedCase& c, const ProgramStreams& got, const std::string& target,
                      const std::string& before, bool full) {
    SCOPED_TRACE(std::string(c.name) + (full ? " (full)" : " (update)"));
    if (c.refusal != nullptr) {
      EXPECT_EQ(got.exit_code, 1);
      EXPECT_NE(got.err.find(c.refusal), std::string::npos) << got.err;
      if (before.empty()) {
        EXPECT_FALSE(std::filesystem::exists(target));
      } else {
        EXPECT_EQ(quirelet::testing::text_of(quirelet::testing::read_file(target)), before);
      }
      return;
    }
    ASSERT_EQ(got.exit_code, 0) << got.err;
    EXPECT_EQ(qpdf_pages(target), c.pages);
    EXPECT_EQ(mutool_pages(target), c.pages);
    EXPECT_NE(qpdf_check(target), 2);
  }
};

TEST_F(DamagedSaves, EditWritesThePagesTheProgramShowsOrRefusesInPlace) {
  if (!have_oracles()) GTEST_SKIP() << "qpdf or mutool missing";
  for (const DamagedCase& c : damaged_cases()) {
    // In place over the input: a refusal must leave the input whole.
    const std::string in = write("in.pdf", c.file);
    ProgramStreams got = run({"edit", in, "--out", in, "--full"});
    expect_written(c, got, in, c.file, true);
    if (c.refusal == nullptr) {
      EXPECT_EQ(qpdf_check(in), 0) << c.name;
    }

    const std::string source = write("source.pdf", c.file);
    const std::string update = path("update.pdf");
    std::filesystem::remove(update);
    got = run({"edit", source, "--out", update, "--title", "T"});
    expect_written(c, got, update, "", false);
  }
}

TEST_F(DamagedSaves, CombineTakesThePagesTheProgramShowsOrRefuses) {
  if (!have_oracles()) GTEST_SKIP() << "qpdf or mutool missing";
  for (const DamagedCase& c : damaged_cases()) {
    SCOPED_TRACE(c.name);
    const std::string in = write("in.pdf", c.file);
    const std::string out = path("combined.pdf");
    std::filesystem::remove(out);
    const ProgramStreams got = run({"combine", in, in, "--out", out});
    if (c.refusal != nullptr) {
      EXPECT_EQ(got.exit_code, 1);
      EXPECT_NE(got.err.find(c.refusal), std::string::npos) << got.err;
      EXPECT_FALSE(std::filesystem::exists(out));
      continue;
    }
    ASSERT_EQ(got.exit_code, 0) << got.err;
    EXPECT_EQ(qpdf_pages(out), 2 * c.pages);
    EXPECT_EQ(mutool_pages(out), 2 * c.pages);
    EXPECT_EQ(qpdf_check(out), 0);
  }
}

// A startxref a few bytes off, among the damage the tolerant reader works around and notes in
// the log.
TEST_F(DamagedSaves, TheReadersRepairNotesStayOffStandardErrorUnlessAskedFor) {
  std::string file = node_that_is_nowhere();
  const std::size_t number = file.rfind("startxref\n") + 10;
  const std::size_t end = file.find('\n', number);
  file.replace(number, end - number, std::to_string(std::stoul(file.substr(number, end - number)) - 3));
  const std::string in = write("in.pdf", file);
  ProgramStreams got = run({"info", in});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "");
  got = run({"text", in});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "");
  const auto asked = quirelet::testing::run_shell("QUIRELET_LOG=debug '" + std::string(QUIRELET_CLI_PATH) + "' info '" +
                                                  in + "' 2>&1");
  EXPECT_NE(asked.output.find("Kavine::"), std::string::npos) << asked.output;
}

}  // namespace
}  // namespace quirelet::cli
