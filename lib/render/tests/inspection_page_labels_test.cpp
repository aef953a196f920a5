// Page labels from the number tree: styles, prefixes, start numbers and the limits that make the
// step give up with one warning.
#include <gtest/gtest.h>

#include "inspection_fixture.hpp"

namespace quirelet::render {
namespace {

using test::build_document;
using test::DocumentSpec;
using test::inspect;
using test::labels_of;

// The label tree is pasted in as written, so a test can pass a dictionary, a reference or a wrong
// type. Numbers of the extra objects depend on the page count: they start at 5 for two pages and
// at 4 for one, and references inside the tree must match.
DocumentSpec pages_with_labels(std::size_t pages, std::string page_labels, std::vector<std::string> objects = {}) {
  DocumentSpec spec;
  spec.pages.assign(pages, "");
  spec.catalog = "/PageLabels " + std::move(page_labels);
  spec.objects = std::move(objects);
  return spec;
}

TEST(PageLabels, FormatsEachStyle) {
  // Keys are zero-based page indexes, and pages before the first range show their physical number.
  // Letters repeat after Z: 27 is one past 26, so it gives "AA", then "BB". A /St that is below 1
  // or has a fraction counts as 1, while 53.0 is taken as 53. A prefix without a style gives the
  // bare prefix on each page of the range.
  const struct {
    std::string_view name;
    std::size_t pages;
    std::string tree;
    std::vector<std::string> want;
  } cases[] = {
      {"roman then decimal", 6, "<< /Nums [0 << /S /r >> 4 << /S /D >>] >>", {"i", "ii", "iii", "iv", "1", "2"}},
      {"upper letters from 27", 3, "<< /Nums [0 << /S /A /St 27 >>] >>", {"AA", "BB", "CC"}},
      {"letters with St 0", 2, "<< /Nums [0 << /S /a /St 0 >>] >>", {"a", "b"}},
      {"St as a whole real", 2, "<< /Nums [0 << /S /D /St 53.0 >>] >>", {"53", "54"}},
      {"St as a real with a fraction", 2, "<< /Nums [0 << /S /D /St 2.5 >>] >>", {"1", "2"}},
      {"St as a negative real", 2, "<< /Nums [0 << /S /r /St -4.0 >>] >>", {"i", "ii"}},
      {"upper roman", 2, "<< /Nums [0 << /S /R /St 4 >>] >>", {"IV", "V"}},
      {"prefix only", 2, "<< /Nums [0 << /P (Cover) >>] >>", {"Cover", "Cover"}},
      {"prefix and number", 2, "<< /Nums [1 << /P (A-) /S /D /St 7 >>] >>", {"1", "A-7"}},
      {"no prefix, no style", 2, "<< /Nums [0 << /S /X >>] >>", {"1", "2"}},
      {"negative key and non-dictionary skipped", 2, "<< /Nums [-1 << /S /r >> 0 5] >>", {"1", "2"}},
      {"kids", 3, "<< /Kids [<< /Nums [0 << /S /r >>] >> << /Nums [2 << /P (x) >>] >>] >>", {"i", "ii", "x"}},
      {"not a dictionary", 2, "[0 << /S /r >>]", {"1", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentInspection inspection = inspect(build_document(pages_with_labels(c.pages, c.tree)));
    EXPECT_EQ(labels_of(inspection), c.want);
    // Unusable entries are passed over silently; a malformed range alone gives no warning.
    EXPECT_TRUE(inspection.warnings.empty());
  }
}

TEST(PageLabels, WarnsAboutARepeatedStart) {
  const DocumentInspection inspection =
      inspect(build_document(pages_with_labels(5, "<< /Nums [3 << /S /r >> 3 << /S /D /St 10 >>] >>")));
  // Key 3 is the fourth page, which the warning counts from one. The decimal range replaces the
  // roman one entirely, so its start of 10 applies there.
  EXPECT_EQ(labels_of(inspection), (std::vector<std::string>{"1", "2", "3", "10", "11"}));
  EXPECT_EQ(inspection.warnings,
            std::vector<std::string>{"Page labels: a range starts on page 4 twice; the later one is used."});
}

TEST(PageLabels, KeepsPhysicalNumbersWhereALabelWouldBeTooLong) {
  // 1,020 bytes of prefix leave room for four digits; the range reaches five.
  const std::string prefix(1020, 'p');
  const DocumentInspection inspection =
      inspect(build_document(pages_with_labels(3, "<< /Nums [0 << /S /D /St 9998 /P (" + prefix + ") >>] >>")));
  // 1,020 + 4 digits is exactly 1,024 bytes, which is still allowed; 10000 would make 1,025. Only
  // the page that goes over falls back, and the warning names the page where the range starts.
  EXPECT_EQ(inspection.pages[0].label, prefix + "9998");
  EXPECT_EQ(inspection.pages[1].label, prefix + "9999");
  EXPECT_EQ(inspection.pages[2].label, "3");
  EXPECT_EQ(inspection.warnings,
            std::vector<std::string>{"Page labels: labels from page 1 exceed 1024 UTF-8 bytes; those pages show "
                                     "their physical page numbers."});
}

TEST(PageLabels, GivesUpWithOneWarningOnHostileTrees) {
  // Each length is one past its limit. The 1,025-byte prefix stays below the raw limit of 2,050,
  // so it reaches the check on the decoded text.
  const std::string too_long_prefix(2051, 'p');
  const std::string long_decoded(1025, 'p');
  const struct {
    std::string_view name;
    std::string tree;
    std::vector<std::string> objects;
    std::string_view reason;
  } cases[] = {
      {"kids back to the root", "5 0 R", {"<< /Kids [5 0 R] >>"}, "the number tree repeats a node or contains a cycle"},
      {"missing reference", "<< /Nums [0 9 0 R] >>", {}, "a number tree reference is missing or cyclic"},
      {"missing root", "9 0 R", {}, "a number tree reference is missing or cyclic"},
      {"raw prefix", "<< /Nums [0 << /P (" + too_long_prefix + ") >>] >>", {}, "a raw prefix exceeds 2050 bytes"},
      {"decoded prefix",
       "<< /Nums [0 << /P (" + long_decoded + ") >>] >>",
       {},
       "a decoded prefix exceeds 1024 UTF-8 bytes"},
      {"page number overflow", "<< /Nums [0 << /S /D /St 9223372036854775807 >>] >>", {}, "a page number overflows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentInspection inspection = inspect(build_document(pages_with_labels(2, c.tree, c.objects)));
    // A failure drops the labels of all pages, not just the bad one. In the overflow case the
    // first page's number still fits in 64 signed bits and the second does not, yet both show
    // physical numbers.
    EXPECT_EQ(labels_of(inspection), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(inspection.warnings, std::vector<std::string>{"Page labels were skipped: " + std::string(c.reason) +
                                                            "; using physical page numbers."});
  }
}

TEST(PageLabels, StopsAtDepthThirtyTwo) {
  // A chain of nodes 4, 5, ... each the only kid of the one before; the node at depth 32 still
  // has a kid.
  std::vector<std::string> chain;
  // The 33 nodes are objects 4 to 36, and the leaf added after them is object 37. Counting the
  // root as depth 0, object 36 is at depth 32 and its kid would be at 33.
  for (int i = 0; i < 33; ++i) chain.push_back("<< /Kids [" + std::to_string(5 + i) + " 0 R] >>");
  chain.push_back("<< /Nums [0 << /S /r >>] >>");
  const DocumentInspection inspection = inspect(build_document(pages_with_labels(1, "4 0 R", chain)));
  EXPECT_EQ(inspection.pages[0].label, "1");
  EXPECT_EQ(
      inspection.warnings,
      std::vector<std::string>{"Page labels were skipped: the number tree is too deep; using physical page numbers."});
  // One level less is read.
  chain.erase(chain.begin());
  // Removing the first body moves each remaining one down by an object number, so the kid
  // references are written again. The loop stops before the last entry to keep the leaf, now
  // object 36 at depth 32, which is still read.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) chain[i] = "<< /Kids [" + std::to_string(5 + i) + " 0 R] >>";
  EXPECT_EQ(inspect(build_document(pages_with_labels(1, "4 0 R", chain))).pages[0].label, "i");
}

}  // namespace
}  // namespace quirelet::render
