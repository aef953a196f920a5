// The corpus files encrypted through a crypt filter with a key shorter than 16 bytes read their
// page tree with the empty user password and with the owner password their own text states,
// and a full rewrite keeps the page.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {

using testing::bytes;
using testing::text_of;

constexpr std::string_view kFiles[] = {"encrypted/pdfjs_issue19484_1.pdf", "encrypted/pdfjs_issue19484_2.pdf"};
constexpr std::string_view kOwnerPassword = "ownerpass";

ObjectRef entry_of(const CosDocument& document, const ObjectRef& from, std::string_view key) {
  const CosDictionary* dict = from ? from->dictionary_of() : nullptr;
  const CosObject* value = dict != nullptr ? dict->get(key) : nullptr;
  return document.resolve(value != nullptr ? *value : CosObject());
}

// The decoded contents of the only page the page tree lists; empty when the tree does not
// list exactly one page.
std::string only_page_contents(const CosDocument& document) {
  const CosObject* root = document.trailer().get("Root");
  const ObjectRef pages = entry_of(document, document.resolve(root != nullptr ? *root : CosObject()), "Pages");
  const ObjectRef kids = entry_of(document, pages, "Kids");
  if (!kids || kids->as_array() == nullptr || kids->as_array()->size() != 1) return {};
  const ObjectRef page = document.resolve(kids->as_array()->front());
  if (!page || page->dictionary_of() == nullptr || page->dictionary_of()->get_name("Type") != "Page") return {};
  const ObjectRef contents = entry_of(document, page, "Contents");
  if (!contents || contents->as_stream() == nullptr) return {};
  return text_of(contents->as_stream()->decode(kMaxDocumentDecodeLimit).value_or(Bytes()));
}

TEST(ShortKeyCorpus, PageTreeReadsAndSurvivesARewrite) {
  QUIRELET_REQUIRE_CORPUS();
  for (const std::string_view name : kFiles) {
    const auto path = *testing::corpus_dir() / name;
    if (!std::filesystem::exists(path)) continue;
    const auto file = testing::read_file(path);
    for (const bool as_owner : {false, true}) {
      SCOPED_TRACE(std::string(name) + (as_owner ? " as owner" : " as user"));
      std::optional<std::span<const std::uint8_t>> password;
      if (as_owner) password = bytes(kOwnerPassword);
      const auto document = load_document(SharedBytes(file), password, kMaxDocumentDecodeLimit);
      ASSERT_TRUE(document.has_value()) << document.error().describe();
      ASSERT_NE(document->security(), nullptr);
      EXPECT_EQ(document->security()->opened_as_user, !as_owner);
      const std::string contents = only_page_contents(*document);
      EXPECT_NE(contents.find(" Do"), std::string::npos) << contents;

      const auto saved = save_document(*document, SaveOptions{});
      ASSERT_TRUE(saved.has_value()) << saved.error().describe();
      const auto again = load_document(SharedBytes(*saved), password, kMaxDocumentDecodeLimit);
      ASSERT_TRUE(again.has_value()) << again.error().describe();
      EXPECT_EQ(only_page_contents(*again), contents);
    }
  }
}

}  // namespace
}  // namespace quirelet::cos
