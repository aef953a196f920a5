// Page operations on a sample of every corpus folder, checked with qpdf, pdftotext and pdfinfo
// as independent readers of what we wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "carried_pages.hpp"
#include "quirelet/organize/combine.hpp"
#include "quirelet/organize/extract.hpp"
#include "quirelet/organize/outline.hpp"
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/organize/page_ops.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::organize::test {
namespace {

namespace fs = std::filesystem;
// Two files a folder also bears on the last check of the first test: to get past ten checked
// files, at least six folders must each contribute.
constexpr std::size_t kPerFolder = 2;
// 3 MiB, or 3,145,728 bytes. A file of exactly this size still passes, because both users of the
// limit compare with a strict greater-than.
constexpr std::uint64_t kMaxBytes = 3ULL << 20;

// A sample of each folder: its first files that load and are not too large.
std::vector<fs::path> sample() {
  // Counts the files taken so far by folder name. Loading is left to the callers, so a file that
  // load() turns down later has still used one of its folder's places.
  std::map<std::string, std::size_t> taken;
  std::vector<fs::path> out;
  const auto root = testing::corpus_dir();
  for (const fs::path& path : testing::corpus_pdfs()) {
    // The first component of the path below the corpus root names the folder: "structure/a.pdf"
    // gives "structure". The root is dereferenced without a test, so callers run
    // QUIRELET_REQUIRE_CORPUS first.
    const std::string folder = fs::relative(path, *root).begin()->string();
    if (folder == "large" || fs::file_size(path) > kMaxBytes) continue;
    if (taken[folder] >= kPerFolder) continue;
    ++taken[folder];
    out.push_back(path);
  }
  return out;
}

// Turns every loading error into an empty optional, so a caller can skip the file or assert on it,
// but cannot tell why loading failed.
std::optional<CosDocument> load(const fs::path& path) {
  auto loaded =
      cos::load_document(base::SharedBytes(testing::read_file(path)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!loaded) return std::nullopt;
  return std::move(*loaded);
}

// Judges by the exit code alone, as both output streams are thrown away. It serves twice: to admit
// a source file as a fair test, and to judge what was written from it.
bool qpdf_clean(const fs::path& file) {
  // 0 is clean and 3 warnings only; 2 means qpdf found errors.
  const int code = testing::run_shell("qpdf --check " + quoted(file) + " >/dev/null 2>&1").exit_code;
  return code == 0 || code == 3;
}

// The count stays text and is compared with std::to_string, so the line end must come off. If qpdf
// prints nothing, the empty string fails that comparison instead of passing as a number.
std::string npages(const fs::path& file) {
  std::string out = testing::run_shell("qpdf --show-npages " + quoted(file) + " 2>/dev/null").output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The page's characters in sorted order without white space: a turned page is read in another
// order and with other breaks between words, not with other characters.
std::string characters(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // The cast matters: std::isspace is undefined for negative values, which bytes above 127
    // become where char is signed.
    if (std::isspace(static_cast<unsigned char>(c)) == 0) out += c;
  }
  // Sorts bytes, not code points, so multi-byte characters are torn apart. Both sides of a
  // comparison are treated alike, so equal text still compares equal.
  std::sort(out.begin(), out.end());
  return out;
}

// Writes `doc` fully and checks qpdf's view of it: clean and `pages` pages.
fs::path written(const Scratch& scratch, const std::string& name, const CosDocument& doc, std::uint64_t pages) {
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. When saving fails,
  // the failure is recorded and the caller goes on with an empty path.
  const auto bytes = cos::save_document(doc, cos::SaveOptions{});
  EXPECT_TRUE(bytes.has_value()) << name;
  if (!bytes) return {};
  const fs::path file = scratch.write(name, *bytes);
  EXPECT_TRUE(qpdf_clean(file)) << name;
  EXPECT_EQ(npages(file), std::to_string(pages)) << name;
  return file;
}

// The last page is the witness throughout: its text is read once from the source and looked for
// again wherever each operation should have put it. Each operation starts from the untouched
// original, so positions do not depend on earlier steps.
TEST(OrganizeCorpus, PageOperationsKeepFilesValidAndTextInPlace) {
  QUIRELET_REQUIRE_CORPUS();
  Scratch scratch;
  std::size_t checked = 0;
  for (const fs::path& path : sample()) {
    SCOPED_TRACE(path.string());
    const auto original = load(path);
    if (!original) continue;  // damaged beyond loading or encrypted: the opener's errors, not ours
    const auto count = page_count(*original);
    if (!count || *count == 0) continue;
    const fs::path source = scratch.write("source.pdf", testing::read_file(path));
    if (!qpdf_clean(source)) continue;  // qpdf cannot serve as the judge of this file
    const std::uint64_t n = *count;
    const std::string last_text = page_text(source, n - 1);

    CosDocument moved = *original;
    ASSERT_TRUE(reorder_pages(moved, {n - 1}, 0).has_value());
    // Page 0 is now the page just moved there, so the witness itself is turned. That is why this
    // step compares sorted characters while the others compare the exact text.
    ASSERT_TRUE(rotate_pages(moved, {0}, 90).has_value());
    const fs::path moved_file = written(scratch, "moved.pdf", moved, n);
    EXPECT_EQ(characters(page_text(moved_file, 0)), characters(last_text));

    CosDocument duplicated = *original;
    ASSERT_TRUE(duplicate_pages(duplicated, {n - 1}).has_value());
    // The copy lands right behind its original: with n = 5, page 4 is duplicated to index 5, which
    // is n.
    const fs::path duplicated_file = written(scratch, "duplicated.pdf", duplicated, n + 1);
    EXPECT_EQ(page_text(duplicated_file, n), last_text);

    // A one-page file is left out here, since deleting its page would leave none. With n = 5, the
    // witness moves from index 4 to 3, which is n - 2.
    if (n > 1) {
      CosDocument deleted = *original;
      ASSERT_TRUE(delete_pages(deleted, {0}).has_value());
      const fs::path deleted_file = written(scratch, "deleted.pdf", deleted, n - 1);
      EXPECT_EQ(page_text(deleted_file, n - 2), last_text);
    }

    const auto extracted = write_page_subset(*original, {n - 1});
    ASSERT_TRUE(extracted.has_value());
    const fs::path extracted_file = written(scratch, "extracted.pdf", *extracted, 1);
    EXPECT_EQ(page_text(extracted_file, 0), last_text);

    const auto combined = combine_files({{"one", *original, std::nullopt}, {"two", *original, std::nullopt}});
    ASSERT_TRUE(combined.has_value());
    const fs::path combined_file = written(scratch, "combined.pdf", *combined, 2 * n);
    EXPECT_EQ(page_text(combined_file, 2 * n - 1), last_text);
    // With the last argument false, the parser returns a discarded value on bad input instead of
    // throwing, and the assertion below reports it.
    const auto json = nlohmann::json::parse(
        testing::run_shell("qpdf --json --json-key=outlines " + quoted(combined_file) + " 2>/dev/null").output, nullptr,
        false);
    ASSERT_FALSE(json.is_discarded());
    ASSERT_EQ(json["outlines"].size(), 2u);
    EXPECT_EQ(json["outlines"][0]["title"], "one");
    EXPECT_EQ(json["outlines"][1]["title"], "two");
    // qpdf counts pages from 1, and the second copy starts after the n pages of the first: for n =
    // 5 its bookmark leads to page 6.
    EXPECT_EQ(json["outlines"][1]["destpageposfrom1"], n + 1);
    ++checked;
  }
  // Without this the test would pass even if every sampled file had been skipped.
  EXPECT_GT(checked, 10u);
}

TEST(OrganizeCorpus, CarriedPagesKeepWhatFormsDrawThroughThePage) {
  QUIRELET_REQUIRE_CORPUS();
  for (const std::string name :
       {"qpdf_form-xobjects-some-resources2.pdf", "qpdf_form-xobjects-some-resources2-out.pdf"}) {
    const fs::path path = *testing::corpus_dir() / "structure" / name;
    // GTEST_SKIP returns from the whole test, so if the first file is absent the second is not
    // tried either.
    if (!fs::exists(path)) GTEST_SKIP() << path << " is not in the corpus";
    SCOPED_TRACE(name);
    const auto source = load(path);
    ASSERT_TRUE(source.has_value());
    const auto count = page_count(*source);
    ASSERT_TRUE(count.has_value());
    expect_pages_drawn_as_in(path, *source, *count);
  }
}

TEST(OrganizeCorpus, RelabelledFilesReadBack) {
  QUIRELET_REQUIRE_CORPUS();
  Scratch scratch;
  for (const fs::path& path : sample()) {
    SCOPED_TRACE(path.string());
    auto doc = load(path);
    if (!doc) continue;
    const auto count = page_count(*doc);
    // Pages 0 and 1 get new labels and page 2 is the witness that must keep its own, so three
    // pages are the minimum.
    if (!count || *count < 3 || *count > 400) continue;
    const auto old_ranges = read_page_labels(*doc);
    if (!old_ranges) continue;  // an old tree past the reading limits cannot be relabelled
    const auto third_label = page_label_text(page_label_range_at(*old_ranges, 2), 2);
    if (!third_label) continue;
    const std::string third = *third_label;
    // The range includes its end: pages 0 to 1 become "i" and "ii", and page 2 must still read as
    // it did before the edit.
    ASSERT_TRUE(edit_page_labels(*doc, 0, 1, PageLabelStyle::LowerRoman, "", 1).has_value());
    const fs::path file = written(scratch, "labelled.pdf", *doc, *count);
    const auto back = reload(testing::read_file(file));
    const auto ranges = read_page_labels(back);
    ASSERT_TRUE(ranges.has_value());
    for (std::uint64_t p = 0; p < 3; ++p) {
      EXPECT_EQ(*page_label_text(page_label_range_at(*ranges, p), p), p < 2 ? (p == 0 ? "i" : "ii") : third);
    }
  }
}

TEST(OrganizeCorpus, DamagedAndEncryptedFilesFailCleanlyOrWork) {
  QUIRELET_REQUIRE_CORPUS();
  const auto root = testing::corpus_dir();
  std::size_t tried = 0;
  for (const std::string folder : {"damaged", "encrypted"}) {
    std::size_t in_folder = 0;
    for (const fs::path& path : testing::corpus_pdfs()) {
      if (fs::relative(path, *root).begin()->string() != folder || fs::file_size(path) > kMaxBytes) continue;
      // Counts candidates before loading, so files that fail to load use up the 25 places too.
      if (++in_folder > 25) break;
      SCOPED_TRACE(path.string());
      auto doc = load(path);
      if (!doc) continue;
      ++tried;
      // Every operation either works or names its fault; none crashes or hangs.
      const auto count = page_count(*doc);
      if (!count) {
        // Where the page list cannot be read, an operation that depends on it has to report an
        // error as well, not claim success.
        EXPECT_FALSE(reorder_pages(*doc, {0}, 0).has_value());
        continue;
      }
      // The operations below run one after another on the same document, so each meets what the
      // one before left, even after a failure. Their results are dropped on purpose; a subset that
      // was made, however, must also be writable.
      if (*count == 0) continue;
      (void)rotate_pages(*doc, {0}, 90);
      (void)duplicate_pages(*doc, {0});
      const auto subset = write_page_subset(*doc, {0});
      if (subset) {
        EXPECT_TRUE(cos::save_document(*subset, cos::SaveOptions{}).has_value());
      }
      (void)delete_pages(*doc, {0});
      (void)add_bookmark(*doc, {}, "x", 0, 0);
    }
  }
  EXPECT_GT(tried, 5u);
}

}  // namespace
}  // namespace quirelet::organize::test
