/*
 * Checks how find_docmdp_reference searches a list of signature references, some direct and some
 * pointing into a small in-memory document. The search takes items off the front of the caller's
 * vector until one matches, so the tests look at what remains as well as at what was found. Marker
 * keys in the dictionaries tell which candidate was returned.
 */
#include "quirelet/sign/docmdp.hpp"

#include <gtest/gtest.h>

#include "quirelet/cos/parser.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::sign {
namespace {

// A small file read through the object layer's repair: objects 5 to 8 are reference dictionaries.
cos::CosDocument document() {
  // There is no cross-reference table, so an object can be added without working out byte offsets.
  const std::string text =
      "%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
      "5 0 obj\n<< /TransformMethod /DocMDP /TransformParams << /P 2 >> >>\nendobj\n"
      "6 0 obj\n<< /TransformMethod /FieldMDP >>\nendobj\n"
      "7 0 obj\n<< /TransformMethod (DocMDP) >>\nendobj\n"
      "8 0 obj\n<< /TransformMethod /DocMDP /Length 0 /Marker 8 >>\nstream\n\nendstream\nendobj\n"
      "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
  auto loaded =
      cos::load_document(cos::SharedBytes(testing::byte_vector(text)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is recorded
  // here and an empty document is returned.
  EXPECT_TRUE(loaded) << loaded.error().describe();
  return loaded ? std::move(*loaded) : cos::CosDocument();
}

cos::CosObject ref(std::uint32_t number) {
  return cos::CosObject(cos::ObjectId{number, 0});
}

cos::CosObject direct(std::string_view method, bool as_name = true) {
  cos::CosDictionary dict;
  dict.set("TransformMethod",
           as_name ? cos::CosObject(cos::CosName{std::string(method)}) : cos::CosObject::new_string(method));
  // Marks the dictionary as the direct one, so a test can tell it from those in the document.
  dict.set("Which", cos::CosObject(cos::CosName{"direct"}));
  return cos::CosObject(std::move(dict));
}

// The pointer leads into the given vector and lasts no longer than its entries; a missing key
// gives null.
const cos::CosObject* value_of(const std::vector<cos::CosDictEntry>& entries, std::string_view key) {
  for (const auto& entry : entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

TEST(DocMdp, FindsTheFirstDocMdpReference) {
  const cos::CosDocument doc = document();
  // FieldMDP, then an indirect DocMDP, then a direct one which stays unread.
  std::vector<cos::CosObject> items;
  items.push_back(ref(6));
  items.push_back(ref(5));
  items.push_back(direct("DocMDP"));
  auto found = find_docmdp_reference(items, doc);
  ASSERT_TRUE(found);
  EXPECT_NE(value_of(*found, "TransformParams"), nullptr);
  // The FieldMDP item was skipped and the match was taken, so both are gone. The next call
  // continues with the direct one.
  ASSERT_EQ(items.size(), 1u);
  found = find_docmdp_reference(items, doc);
  ASSERT_TRUE(found);
  EXPECT_EQ(value_of(*found, "Which")->as_name()->bytes, "direct");
  EXPECT_TRUE(items.empty());
}

TEST(DocMdp, NonMatches) {
  const cos::CosDocument doc = document();
  std::vector<cos::CosObject> none;
  EXPECT_FALSE(find_docmdp_reference(none, doc));
  // A string instead of a name, missing objects, values that are not dictionaries.
  std::vector<cos::CosObject> items;
  items.push_back(ref(7));
  items.push_back(direct("DocMDP", false));
  // The document has no object 40, and such a reference is passed over like any other non-match.
  items.push_back(ref(40));
  items.push_back(cos::CosObject(cos::CosName{"DocMDP"}));
  EXPECT_FALSE(find_docmdp_reference(items, doc));
  // A search without a match still uses up the list.
  EXPECT_TRUE(items.empty());
  // A stream's dictionary counts.
  std::vector<cos::CosObject> stream;
  stream.push_back(ref(8));
  auto found = find_docmdp_reference(stream, doc);
  ASSERT_TRUE(found);
  EXPECT_NE(value_of(*found, "Marker"), nullptr);
}

}  // namespace
}  // namespace quirelet::sign
