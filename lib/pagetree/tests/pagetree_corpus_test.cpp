/*
 * Checks page counting against a corpus of real and damaged PDFs. One test compares the count from
 * flattening each file's page tree with the one the qpdf program reports, except where a table
 * pins our own count for a known difference. The files are shared out among worker threads that
 * only record results, and the verdicts are reached afterwards on the test's own thread. The other
 * test repairs the page tree of a single file and checks that a dictionary used both as a page and
 * as resources keeps its second role.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/pagetree/page_tree_repair.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pagetree {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kQpdf = "/usr/bin/qpdf";

// qpdf's page count, or nothing when qpdf cannot open the file. Exit status 3 means qpdf
// repaired something and still answered.
std::optional<std::size_t> qpdf_page_count(const fs::path& file, const std::optional<std::string>& password) {
  std::vector<std::string> args{std::string(kQpdf), "--show-npages"};
  if (password) args.push_back("--password=" + *password);
  args.push_back(file.string());
  const testing::ProgramResult run = testing::run_program(args);
  if (run.exit_code != 0 && run.exit_code != 3) return std::nullopt;
  const std::optional<std::string> out = run.output;
  std::size_t count = 0;
  const char* end = out->data() + out->size();
  // Parsing stops at the first character that is not a digit, so "12" followed by a newline gives
  // 12. Output that is empty or starts with anything but a digit sets an error and counts as no
  // answer.
  const auto [ptr, ec] = std::from_chars(out->data(), end, count);
  if (ec != std::errc() || ptr == out->data()) return std::nullopt;
  return count;
}

// Our page count, or nothing when our loader refuses the file.
std::optional<std::size_t> our_page_count(const fs::path& file, const std::optional<std::string>& password) {
  std::optional<std::span<const std::uint8_t>> password_bytes;
  if (password) password_bytes = testing::bytes(*password);
  const auto doc =
      cos::load_document(cos::SharedBytes(testing::read_file(file)), password_bytes, cos::kMaxDocumentDecodeLimit);
  // A refused file gives nothing, while a file that loads but has no reachable page gives 0. The
  // comparison relies on that difference, because only a refusal leaves a file out.
  if (!doc) return std::nullopt;
  return flatten_page_tree(*doc).size();
}

// What one worker found for one file. An empty count means that side gave no answer, which is not
// the same as 0 pages.
struct Outcome {
  std::string file;  // relative to the corpus
  std::optional<std::size_t> ours;
  std::optional<std::size_t> qpdf;
};

// Files on which we count pages differently from qpdf on purpose. `qpdf --show-npages` reports
// the root node's /Count (0 when it has none) instead of walking the tree, and qpdf reads some
// damage differently; we walk the tree and count what is really there. Our count is pinned so a
// change in the walk still shows up.
struct Deliberate {
  std::size_t ours;
  std::string_view reason;
};
// The keys are paths relative to the corpus, with forward slashes, and must match Outcome::file
// exactly. An entry whose file is not among the corpus files is never looked up, so it checks
// nothing.
const std::map<std::string, Deliberate, std::less<>> kDeliberateDifferences = {
    {"damaged/opf-handbuilt_T02-01_004_document-catalog-incorrect-pages-reference.pdf",
     {1, "the catalog's /Pages names no tree; a scan of the file finds the page, as the renderer shows it"}},
    {"damaged/opf-handbuilt_T02-02_003_page-tree-different-kids.pdf",
     {2, "/Count 3, but one kid is missing and one is a font dictionary, which counts as a leaf"}},

    {"damaged/opf-handbuilt_T02-02_007_page-tree-wrong-count.pdf", {1, "/Count 9 over one kid"}},
    {"damaged/pdfjs_poppler-937-0-fuzzed.pdf", {0, "/Count 1, but the only kid object is unreadable"}},
    {"damaged/pyhanko_broken-objstream3.pdf",
     {1,
      "object stream header is one integer short; we keep the members read before it, qpdf drops the stream "
      "and with it the /Pages object"}},
    {"damaged/pyhanko_broken-objstream1.pdf",
     {1,
      "the /Pages object is lost with its object stream; a scan of the file finds the page, as the renderer shows it"}},
    {"damaged/pyhanko_circular-page-tree.pdf", {1, "/Count 3; the second kid is a /Pages node that lists itself"}},
    {"damaged/qpdf_deep-pages.pdf", {0, "/Count 1 on a chain of /Pages nodes ending in a loop, no page reachable"}},
    {"forms/pdfium_document_aactions.pdf", {1, "/Count 3 over one kid"}},
    {"render/pdfium_bug_547706.pdf", {1, "no /Count; the tree holds one page"}},
    {"render/pdfium_bug_551460.pdf", {1, "no /Count; the tree holds one page"}},
    {"signed/pdfjs_poppler-395-0-fuzzed.pdf",
     {1, "no readable tree; a scan finds the one page, not the annotations and signature value with /Contents"}},
    {"text/pdfium_bug_680376.pdf",
     {6, "/Count 4 over kids that list one page five times and another once; each listing is a page"}},
    {"xfa/pdfium_bug_216.pdf", {0, "/Count 1 on a /Pages root without /Kids"}},
    {"xfa/pdfium_bug_709793.pdf",
     {0, "the root has no /Kids and a scan finds no page with content, nor does the renderer"}},
    {"xfa/pdfium_xfa_bug_1238_2.pdf",
     {0, "the root has no /Kids and a scan finds no page with content, nor does the renderer"}},
};

// Its /Kids names page 1's resources dictionary: the rebuilt tree gives that kid a page object
// of its own and leaves the dictionary to serve as resources.
TEST(PageTreeCorpus, ResourcesListedAsAPageStayResources) {
  QUIRELET_REQUIRE_CORPUS();
  const fs::path file = *testing::corpus_dir() / "damaged/opf-handbuilt_T02-02_003_page-tree-different-kids.pdf";
  if (!fs::exists(file)) GTEST_SKIP() << file << " is not in the corpus";
  auto doc = cos::load_document(cos::SharedBytes(testing::read_file(file)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(doc.has_value());
  const std::vector<PageEntry> before = flatten_page_tree(*doc);
  ASSERT_EQ(before.size(), 2U);
  const auto resources = before[0].dict.get_reference("Resources");
  ASSERT_TRUE(resources.has_value());
  // Establishes the case under test: the second leaf is the very object that page 1 names as its
  // resources. Without this the checks after the repair would prove nothing.
  ASSERT_EQ(before[1].id, *resources);
  // Taken before the repair, so that the object can be compared with its earlier state.
  const cos::CosObject kept = *doc->get_object(resources->number);

  ASSERT_EQ(make_page_tree_sound(*doc), 2U);
  EXPECT_EQ(*doc->get_object(resources->number), kept);
  // The tree is walked again because `before` describes it as it was ahead of the repair.
  const std::vector<PageEntry> after = flatten_page_tree(*doc);
  ASSERT_EQ(after.size(), 2U);
  EXPECT_EQ(after[0].dict.get_reference("Resources"), resources);
  EXPECT_NE(after[1].id, *resources);
}

TEST(PageTreeCorpus, CountsThePagesQpdfCounts) {
  QUIRELET_REQUIRE_CORPUS();
  if (!fs::exists(kQpdf)) GTEST_SKIP() << "qpdf is not installed";
  const fs::path corpus = *testing::corpus_dir();
  const auto passwords = quirelet::testing::corpus_passwords();
  const std::vector<fs::path> files = testing::corpus_pdfs();

  // Sized in full before any thread starts: each worker writes only the slot of the index it drew,
  // so no lock is needed and the vector never reallocates.
  std::vector<Outcome> outcomes(files.size());
  std::atomic<std::size_t> next{0};
  {
    // One qpdf child process per file; a worker per core keeps the run short.
    std::vector<std::jthread> workers(std::clamp(std::thread::hardware_concurrency(), 1u, 32u));
    // The vector starts with threads that run nothing, and each is replaced here by a running one.
    // hardware_concurrency() may return 0, which the clamp raises to one worker; 64 cores would
    // give 32.
    for (auto& worker : workers) {
      // Capturing by reference is sound because the captured locals live outside this block.
      // Leaving the block destroys the jthreads, which joins them, so every outcome is written
      // before it is read below.
      worker = std::jthread([&] {
        // fetch_add hands out each index once. With 3 files and 2 workers, indices 0 to 2 are
        // processed, and drawing 3 and 4 ends the two loops.
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
          const std::string relative = fs::relative(files[i], corpus).generic_string();
          const auto found = passwords.find(relative);
          const std::optional<std::string> password =
              found == passwords.end() ? std::nullopt : std::optional<std::string>(found->second);
          outcomes[i] = {relative, our_page_count(files[i], password), qpdf_page_count(files[i], password)};
        }
      });
    }
  }

  std::size_t compared = 0;
  // These views point into the strings held by `outcomes`, which must stay unchanged until the
  // summary is printed.
  std::vector<std::string_view> refused_by_us_only;
  std::size_t refused_by_qpdf = 0;
  for (const Outcome& o : outcomes) {
    if (!o.qpdf) ++refused_by_qpdf;
    if (!o.ours && o.qpdf) refused_by_us_only.push_back(o.file);
    const auto deliberate = kDeliberateDifferences.find(o.file);
    if (deliberate != kDeliberateDifferences.end()) {
      // Stands before the skip below, so a pinned count is checked even when qpdf refuses the
      // file. If our loader refuses it, the empty optional equals no number and the check fails.
      EXPECT_EQ(o.ours, deliberate->second.ours) << o.file << " (" << deliberate->second.reason << ")";
    }
    if (!o.ours || !o.qpdf) continue;
    ++compared;
    // Pinned files still count as compared but are not held to qpdf's answer: the entry for
    // "/Count 9 over one kid" expects 1 from us whatever qpdf reports.
    if (deliberate == kDeliberateDifferences.end()) {
      EXPECT_EQ(*o.ours, *o.qpdf) << o.file << ": our page count differs from qpdf's";
    }
  }
  std::cout << files.size() << " files, " << compared << " compared, " << refused_by_qpdf
            << " refused by qpdf; refused by our loader only:";
  for (std::string_view file : refused_by_us_only) std::cout << ' ' << file;
  std::cout << '\n';
  // Keeps the test from passing when nothing was compared, as with an empty file list or qpdf
  // refusing every file.
  EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace quirelet::pagetree
