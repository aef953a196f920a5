// A changed copy saved and read back: the reopened state shows the change, and the reading
// failures of the saved bytes come back in the words an open uses.
#include "../src/saved_copy_reopen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// The page tree is object 2 and the pages are objects 3 to 5; `keep_pages` relies on these
// numbers.
std::vector<std::uint8_t> three_pages() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  for (int i = 0; i < 3; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return quirelet::testing::byte_vector(pdf.build("/Root 1 0 R"));
}

// Moves the bytes into the shared buffer and returns the parsed document by value. The password
// may be left out for a file that is not encrypted.
cos::CosDocument load(std::vector<std::uint8_t> bytes, const std::optional<std::string>& password = std::nullopt) {
  auto loaded = cos::load_document(base::SharedBytes(std::move(bytes)), base::optional_byte_view(password), 1ULL << 30);
  EXPECT_TRUE(loaded) << loaded.error().describe();
  return std::move(*loaded);
}

// Keeps the first `kept` pages of the page tree.
void keep_pages(cos::CosDocument& document, std::uint32_t kept) {
  // Works on a copy of the page tree's dictionary and puts it back with replace_object, so the
  // edit is recorded as a change of the document.
  cos::CosDictionary pages = *document.get_object(2)->as_dictionary();
  cos::CosArray kids;
  // Page i is object 3 + i, so `kept` may be at most 3. With 1, /Kids becomes [3 0 R] and /Count
  // 1; the two have to agree.
  for (std::uint32_t i = 0; i < kept; ++i) kids.emplace_back(cos::ObjectId{3 + i, 0});
  pages.set("Kids", cos::CosObject(std::move(kids)));
  pages.set("Count", cos::CosObject(static_cast<int>(kept)));
  document.replace_object(2, cos::CosObject(std::move(pages)));
}

// The edit is part of the saved bytes, so the reopened document has one page and an empty change
// list. Equal data pointers show that its source is the very buffer returned as `bytes`, not a
// second copy.
TEST(SavedCopyReopen, TheReopenedStateIsTheSavedCopy) {
  cos::CosDocument document = load(three_pages());
  keep_pages(document, 1);
  auto reopened = reopen_from_saved_copy(document, {}, std::nullopt, std::nullopt);
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ(reopened->inspection.pages.size(), 1u);
  EXPECT_TRUE(reopened->document.changes().empty());
  EXPECT_EQ(reopened->document.source().size(), reopened->bytes.size());
  EXPECT_EQ(reopened->document.source().data(), reopened->bytes.data());
}

// A page tree with no pages still saves, and the fault only shows when the result is read back.
TEST(SavedCopyReopen, ReadingFailuresUseTheOpensWords) {
  cos::CosDocument empty = load(three_pages());
  keep_pages(empty, 0);
  const auto no_pages = reopen_from_saved_copy(empty, {}, std::nullopt, std::nullopt);
  ASSERT_FALSE(no_pages);
  EXPECT_EQ(no_pages.error(), "the file is not a readable PDF: the document has no pages");

  const auto encrypted = quirelet::testing::run_qpdf("--encrypt secret owner 256 --", three_pages());
  ASSERT_EQ(encrypted.exit_code, 0) << encrypted.messages;
  // Loaded with the user password, so the document itself is readable and the failures below come
  // from the reopening.
  const cos::CosDocument locked = load(encrypted.output, "secret");
  struct Case {
    std::optional<std::string> view_password;
    std::optional<std::string> error;
  };
  // The last argument of the call stays "secret" in each case, so the view password alone decides
  // the outcome: missing, wrong or right.
  const Case cases[] = {
      {std::nullopt, "the document is protected by a password"},
      {"guess", "the password is incorrect"},
      {"secret", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto reopened = reopen_from_saved_copy(locked, {}, c.view_password, "secret");
    // Success is turned into an empty optional, so one comparison covers both outcomes.
    EXPECT_EQ(reopened ? std::nullopt : std::optional(reopened.error()), c.error) << c.view_password.value_or("-");
  }
}

}  // namespace
}  // namespace quirelet::engine
