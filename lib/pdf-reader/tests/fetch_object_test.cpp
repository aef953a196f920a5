/*
 * Fetches single objects from small PDF bodies written as strings, without going through a full
 * document load. reader_over fills the cross-reference table by scanning for object headers, and
 * the tests then add entries by hand for compressed members or for broken references. A fetch
 * carries a VisitedSet of the ids being resolved, which is how reference cycles are cut short.
 * Results are compared as type names or debug texts, and cycles also through the messages logged
 * under "Kavine::reader".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_log.hpp"
#include "quirelet/pdf-reader/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using quirelet::testing::bytes;
using quirelet::testing::text_of;
using testing::CapturedLog;

// A reader over `file` whose table lists each «N G obj» header found at a line start.
TolerantReader reader_over(const std::string& file, std::size_t xref_position = 0) {
  TolerantReader reader(bytes(file), {});
  std::size_t line = 0;
  while (line < file.size()) {
    std::uint32_t number = 0;
    unsigned generation = 0;
    int consumed = 0;
    // The return value counts only the two numbers, so it is 2 even when "obj" does not follow. %n
    // is stored only after "obj" has matched, which is why consumed must start at 0 on every pass:
    // the object stream line "10 0 11 3 (a) [2]" gives 2 conversions but leaves consumed at 0 and
    // is skipped.
    if (std::sscanf(file.c_str() + line, "%u %u obj%n", &number, &generation, &consumed) == 2 && consumed > 0) {
      reader.document.xref.insert(number,
                                  XrefNormal{static_cast<std::uint32_t>(line), static_cast<std::uint16_t>(generation)});
      // The scan moves forward through the file, so these offsets end up in ascending order.
      reader.object_offsets.push_back(line);
    }
    const std::size_t next = file.find('\n', line);
    line = next == std::string::npos ? file.size() : next + 1;
  }
  // With the default of 0 no object starts before the cross-reference position;
  // BoundsTheEndstreamSearchByTheCrossReferencePosition shows what that changes.
  reader.document.xref_position = xref_position;
  return reader;
}

// Folds success and failure into one string, so a table column can hold either a type name such as
// "Array" or an error's debug text.
std::string outcome(const std::expected<TolerantObject, TolerantError>& result) {
  return result ? std::string(result->type_name()) : result.error().debug();
}

TEST(FetchObject, ReadsObjectsThroughTheTable) {
  // The pairs "10 0" and "11 3" give member numbers and offsets relative to /First. The header "10
  // 0 11 3 " is 10 bytes long, so member 10 starts at byte 10 with (a), and member 11 at byte 13,
  // the space before [2].
  const std::string objstm_data = "10 0 11 3 (a) [2]";
  const std::string file =
      "1 0 obj\n(one)\nendobj\n"
      "2 1 obj\n42\nendobj\n"
      "3 0 obj\n<< /Type /ObjStm /N 2 /First 10 /Length " +
      std::to_string(objstm_data.size()) + " >>\nstream\n" + objstm_data +
      "\nendstream\nendobj\n"
      "4 0 obj\n7\nendobj\n";
  TolerantReader reader = reader_over(file);
  // Members 10 and 11 exist in stream 3. The other entries are broken on purpose: index 2 is past
  // the two members, container 4 holds the integer 7, object 14 names itself as its container, and
  // offset 5000 is past the end of the file.
  reader.document.xref.insert(10, XrefCompressed{3, 0});
  reader.document.xref.insert(11, XrefCompressed{3, 1});
  reader.document.xref.insert(12, XrefCompressed{3, 2});
  reader.document.xref.insert(13, XrefCompressed{4, 0});
  reader.document.xref.insert(14, XrefCompressed{14, 0});
  reader.document.xref.insert(20, XrefNormal{5000, 0});
  struct Case {
    std::string_view name;
    ObjectId id;
    std::string_view want;
  };
  const Case cases[] = {
      {"object at its offset", {1, 0}, "String"},
      {"generation as listed", {2, 1}, "Integer"},
      {"generation differs from the table", {2, 0}, "MissingXrefEntry"},
      {"no entry", {9, 0}, "MissingXrefEntry"},
      {"member of an object stream", {11, 0}, "Array"},
      {"member missing from its object stream", {12, 0}, "MissingXrefEntry"},
      {"container is an integer", {13, 0}, "ObjectType { expected: \"Stream\", found: \"Integer\" }"},
      {"container is itself compressed", {14, 0}, "MissingXrefEntry"},
      {"offset beyond the end of the file", {20, 0}, "InvalidOffset(5000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new set per row, so ids met while resolving one case cannot be taken for a cycle in the
    // next.
    VisitedSet visited;
    EXPECT_EQ(outcome(reader.fetch_object(c.id, visited)), c.want);
  }
}

TEST(FetchObject, DecodesEachObjectStreamOncePerLoad) {
  const std::string objstm_data = "10 0 11 3 (a) [2]";
  const std::string file = "3 0 obj\n<< /Type /ObjStm /N 2 /First 10 /Length " + std::to_string(objstm_data.size()) +
                           " >>\nstream\n" + objstm_data + "\nendstream\nendobj\n";
  TolerantReader reader = reader_over(file);
  reader.document.xref.insert(10, XrefCompressed{3, 0});
  reader.document.xref.insert(11, XrefCompressed{3, 1});
  VisitedSet first_visit;
  ASSERT_TRUE(reader.fetch_object({10, 0}, first_visit));
  // Decoded streams are looked up by the container's number, 3, not by the number of the member
  // that was asked for.
  const auto decoded = reader.fetched_object_streams->find(3);
  ASSERT_TRUE(decoded);
  VisitedSet second_visit;
  const auto member = reader.fetch_object({11, 0}, second_visit);
  ASSERT_TRUE(member);
  EXPECT_EQ(member->type_name(), "Array");
  // The second member came out of the members decoded for the first, not a new decode.
  EXPECT_EQ(reader.fetched_object_streams->find(3), decoded);
}

// In the first case fetching 5 needs the Length in 6, which needs the Length in 5 again. The inner
// request finds 5 in the visited set, and one message names it; the second case closes the same
// loop in a single step.
TEST(FetchObject, CatchesLengthReferenceCycles) {
  struct Case {
    std::string_view name;
    std::string file;
  };
  const Case cases[] = {
      {"two streams whose Lengths refer to each other",
       "5 0 obj\n<< /Length 6 0 R >>\nstream\nabc\nendstream\nendobj\n"
       "6 0 obj\n<< /Length 5 0 R >>\nstream\nxyz\nendstream\nendobj\n"},
      {"a stream whose Length refers to itself", "5 0 obj\n<< /Length 5 0 R >>\nstream\nabc\nendstream\nendobj\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TolerantReader reader = reader_over(c.file);
    CapturedLog log;
    VisitedSet visited;
    const auto object = reader.fetch_object({5, 0}, visited);
    // The cycle only makes the Length unusable: the stream comes back with its data deferred.
    ASSERT_EQ(outcome(object), "Stream");
    const TolerantStream& stream = **object->as_stream();
    EXPECT_TRUE(stream.content.empty());
    // The position of the first data byte is kept so that the content can be read later. Here it
    // is 35: 8 bytes of object header, 20 of dictionary line and 7 of "stream\n".
    EXPECT_EQ(stream.data_position, std::optional<std::size_t>(c.file.find("abc")));
    EXPECT_EQ(log.messages("Kavine::reader"),
              std::vector<std::string>{"reference cycle detected resolving object 5 0"});

    // With the id already in the set, the cycle is the result of the fetch itself and comes back
    // as an error, unlike the nested case above, where it is logged and the stream survives.
    VisitedSet already{{5, 0}};
    const auto again = reader.fetch_object({5, 0}, already);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().describe(), "reference cycle with object ID 5 0");
  }
}

// Object 10 lies in stream 3, whose Length is object 11; that lies in stream 4, whose Length is
// object 10 again. The repeated request for 10 ends the walk with one message, and the outer fetch
// reports a missing entry instead of recursing without end.
TEST(FetchObject, EndsObjectStreamsWhoseLengthsNameEachOthersMembers) {
  const std::string file =
      "3 0 obj\n<< /Type /ObjStm /N 1 /First 5 /Length 11 0 R >>\nstream\n10 0 1\nendstream\nendobj\n"
      "4 0 obj\n<< /Type /ObjStm /N 1 /First 5 /Length 10 0 R >>\nstream\n11 0 2\nendstream\nendobj\n";
  TolerantReader reader = reader_over(file);
  reader.document.xref.insert(10, XrefCompressed{3, 0});
  reader.document.xref.insert(11, XrefCompressed{4, 0});
  CapturedLog log;
  VisitedSet visited;
  EXPECT_EQ(outcome(reader.fetch_object({10, 0}, visited)), "MissingXrefEntry");
  EXPECT_EQ(log.messages("Kavine::reader"), std::vector<std::string>{"reference cycle detected resolving object 10 0"});
}

TEST(FetchObject, BoundsTheEndstreamSearchByTheCrossReferencePosition) {
  // Object 2's Length is wrong and its own endstream is missing; a stray endstream/endobj pair
  // lies after the cross-reference section.
  const std::string head = "1 0 obj\n(one)\nendobj\n2 0 obj\n<< /Length 500 >>\nstream\ndata\n";
  const std::string tail = "xref\n0 1\n0000000000 65535 f \ntrailer\n<< >>\nendstream\nendobj\n";
  const std::string file = head + tail;
  {
    // The cross-reference position is the end of head, so the search stops before the stray
    // endstream and the object fails. Its offset 21 is the size of object 1: 8 bytes of header, 6
    // of string line and 7 of "endobj\n".
    const TolerantReader reader = reader_over(file, head.size());
    VisitedSet visited;
    EXPECT_EQ(outcome(reader.fetch_object({2, 0}, visited)), "IndirectObject { offset: 21 }");
  }
  {
    // An object after the cross-reference position (an update) runs to the end of the file.
    const TolerantReader reader = reader_over(file, 10);
    CapturedLog log;
    VisitedSet visited;
    const auto object = reader.fetch_object({2, 0}, visited);
    ASSERT_EQ(outcome(object), "Stream");
    // The content runs through the cross-reference text up to the stray endstream, and the line
    // feed just before that keyword is not counted as data.
    EXPECT_EQ(text_of((*object->as_stream())->content), "data\n" + tail.substr(0, tail.find("\nendstream")));
  }
}

}  // namespace
}  // namespace quirelet::pdf_reader
