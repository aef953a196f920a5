/*
 * Checks how dictionaries inside an object stream are looked up when the map is right and when it
 * is wrong. The fixture writes a PDF body with no table or trailer of its own and hands a handmade
 * map straight to open_pdf_trailer, with object 1 as the root. The tests then bind a context to
 * the opened file and resolve ids through it. One compares good members with bad entries, the
 * other looks at the member offsets kept after the first read.
 */
#include <gtest/gtest.h>

#include <string>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

// A file whose map is written by hand, so that entries can name object-stream members that do
// not exist. Object 10 is an object stream holding objects 20 and 21.
class ObjectStreamMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pairs of object number and offset into the body. "<< /V 20 >>" takes 11 bytes and a space
    // follows it, so object 21 starts at 12. A change to the body must be carried into these
    // numbers by hand.
    const std::string header = "20 0 21 12 ";
    const std::string body = "<< /V 20 >> << /V 21 >>";
    text_ = "%PDF-1.7\n";
    // Each offset is taken just before its object is appended, so it points at the first digit of
    // "N 0 obj".
    const std::size_t catalog = text_.size();
    text_ += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const std::size_t pages = text_.size();
    text_ += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const std::size_t stream = text_.size();
    text_ += "10 0 obj\n<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Length " +
             std::to_string(header.size() + body.size()) + " >>\nstream\n" + header + body + "\nendstream\nendobj\n";
    SyntaxXrefTable table;
    table.emplace(SyntaxObjectId{1, 0}, SyntaxXrefEntry::in_file(catalog));
    table.emplace(SyntaxObjectId{2, 0}, SyntaxXrefEntry::in_file(pages));
    table.emplace(SyntaxObjectId{10, 0}, SyntaxXrefEntry::in_file(stream));
    // The second argument is the position in the stream's pair list, not an object number: 0
    // selects the pair "20 0" and 1 selects "21 12".
    table.emplace(SyntaxObjectId{20, 0}, SyntaxXrefEntry::in_object_stream(10, 0));
    table.emplace(SyntaxObjectId{21, 0}, SyntaxXrefEntry::in_object_stream(10, 1));
    table.emplace(SyntaxObjectId{22, 0}, SyntaxXrefEntry::in_object_stream(10, 2));  // past the pairs
    table.emplace(SyntaxObjectId{23, 0}, SyntaxXrefEntry::in_object_stream(23, 0));  // names itself
    table.emplace(SyntaxObjectId{24, 0}, SyntaxXrefEntry::in_object_stream(20, 0));  // container is a member
    table.emplace(SyntaxObjectId{25, 0}, SyntaxXrefEntry::in_object_stream(30, 0));  // container missing
    auto opened = open_pdf_trailer(base::SharedBytes(quirelet::testing::byte_vector(text_)), std::move(table),
                                   TrailerSource(SyntaxObjectId{1, 0}), false, {});
    // A fatal failure in SetUp keeps the test body from running, so the tests need not check again
    // that the file opened.
    ASSERT_TRUE(opened.has_value());
    xref_ = *opened;
  }

  std::string text_;
  std::shared_ptr<SyntaxXref> xref_;
};

TEST_F(ObjectStreamMembers, ReadsMembersAndRefusesBadEntriesWithoutRepair) {
  const SyntaxContext context = SyntaxContext::bound(*xref_);
  const std::optional<SyntaxDict> first = context.resolve_dict(SyntaxObjectId{20, 0});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->get_i32("V"), 20);
  EXPECT_TRUE(first->context().in_object_stream());
  EXPECT_EQ(first->context().current_id(), (SyntaxObjectId{20, 0}));
  EXPECT_EQ(context.resolve_dict(SyntaxObjectId{21, 0})->get_i32("V"), 21);

  struct Case {
    std::string_view name;
    SyntaxObjectId id;
  };
  // The last case differs from the good lookup by generation alone: the map holds 20 0, so 20 1
  // finds no entry.
  const Case refused[] = {
      {"member number past the pair list", {22, 0}},     {"stream numbered like the member", {23, 0}},
      {"stream that is itself a member", {24, 0}},       {"stream missing from the map", {25, 0}},
      {"member generation must match the map", {20, 1}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(context.resolve_dict(c.id).has_value());
  }
  EXPECT_FALSE(context.resolve_u32(SyntaxObjectId{20, 0}).has_value()) << "a member of another kind";
  // The refusals above must leave the map as it was handed in; a rebuild by scanning would replace
  // the entries under test.
  EXPECT_FALSE(xref_->map->repaired());
}

TEST_F(ObjectStreamMembers, KeepsTheMemberOffsetsOnceRead) {
  ASSERT_NE(xref_->object_stream_offsets, nullptr);
  EXPECT_EQ(xref_->object_stream_offsets->find(10), nullptr);
  const SyntaxContext context = SyntaxContext::bound(*xref_);
  EXPECT_EQ(context.resolve_dict(SyntaxObjectId{21, 0})->get_i32("V"), 21);
  const ObjectStreamOffsets::Offsets kept = xref_->object_stream_offsets->find(10);
  ASSERT_NE(kept, nullptr);
  // /First is the 11 bytes of "20 0 21 12 "; the members start 0 and 12 bytes after it.
  EXPECT_EQ(*kept, (std::vector<std::size_t>{11, 23}));
  EXPECT_EQ(context.resolve_dict(SyntaxObjectId{20, 0})->get_i32("V"), 20);
  // With the offsets already kept, index 2 is asked of a list of two, so the bound has to hold on
  // this path as well as on the first read.
  EXPECT_FALSE(context.resolve_dict(SyntaxObjectId{22, 0}).has_value());
}

}  // namespace
}  // namespace quirelet::pdf_syntax
