/*
 * Checks the two steps that rebuild a cross-reference table from raw bytes when the regular one
 * cannot be read. The marker tests give scan_object_markers short texts and compare the offset,
 * number and generation of the headers it reports. The recovery test gives recover_xref objects,
 * trailers and the error that led there, then checks the table, the trailer picked and the log.
 * Expected offsets are byte counts into the literals, so editing a text moves them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_log.hpp"
#include "quirelet/pdf-reader/recovery.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using quirelet::testing::bytes;
using testing::CapturedLog;

std::vector<ObjectMarker> markers_of(std::string_view text) {
  return scan_object_markers(bytes(text));
}

TEST(ScanObjectMarkers, FindsHeadersAtLineStartsOutsideStreamData) {
  const std::string hundred(100, 'x');
  struct Case {
    std::string_view name;
    std::string text;
    std::vector<ObjectMarker> want;
  };
  // With the direct Length and a CR LF after stream, the data starts at 34 and ends at 134, so the
  // quoted 7 0 obj is passed over and 8 0 obj is found at 135. An indirect Length gives no number
  // to jump by, so the quoted header at 35 is reported.
  const Case cases[] = {
      {"indented header, offset of its first digit", "%PDF-1.7\n \t12 0 obj\n<< >>\nendobj\n", {{11, 12, 0}}},
      {"header after endobj on the same line is not at a line start",
       "1 0 obj 5 endobj 2 0 obj 6 endobj\r3 1 obj",
       {{0, 1, 0}, {34, 3, 1}}},
      {"header quoted inside stream data",
       "4 0 obj\n<< /Length 2 0 R >>\nstream\n3 0 obj\nendstream\nendobj\n5 0 obj\n",
       {{0, 4, 0}, {60, 5, 0}}},
      {"missing endstream, direct Length jumps the data",
       "4 0 obj\n<< /Length 100 >>\nstream\r\n7 0 obj\n" + std::string(92, 'x') + "\n8 0 obj\n",
       {{0, 4, 0}, {135, 8, 0}}},
      {"missing endstream, indirect Length leaves the data scanned",
       "4 0 obj\n<< /Length 9 0 R >>\nstream\n7 0 obj\n" + hundred,
       {{0, 4, 0}, {35, 7, 0}}},
      {"spaces before the line end after the keyword stream",
       "4 0 obj\n<< /Length 2 0 R >>\nstream  \r\n3 0 obj\nendstream\nendobj\n5 0 obj\n",
       {{0, 4, 0}, {63, 5, 0}}},
      {"missing endstream, direct Length counted after spaces and the line end",
       "4 0 obj\n<< /Length 100 >>\nstream \t\r\n7 0 obj\n" + std::string(92, 'x') + "\n8 0 obj\n",
       {{0, 4, 0}, {137, 8, 0}}},
      {"endstream keyword itself is not a stream start", "1 0 obj\nendstream\n2 0 obj\n", {{0, 1, 0}, {18, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markers_of(c.text), c.want);
  }
}

TEST(ScanObjectMarkers, IgnoresHugeNumbersWithOneWarning) {
  CapturedLog log;
  // The limit itself is accepted: 1000000 is kept at offset 36, while 2000000 and 3000000 are
  // dropped and share one message.
  const auto markers = markers_of("2000000 0 obj\n1 0 obj\n3000000 0 obj\n1000000 0 obj\n");
  EXPECT_EQ(markers, (std::vector<ObjectMarker>{{14, 1, 0}, {36, 1000000, 0}}));
  EXPECT_EQ(log.messages("Kavine::reader"), std::vector<std::string>{"ignoring object headers numbered above 1000000"});
}

TEST(ScanObjectMarkers, StopsAtTheMarkerCap) {
  std::string text;
  text.reserve((kMaxObjectMarkers + 1) * 8);
  // The loop writes one header more than the cap, which triggers the warning. They repeat one
  // object number, so duplicates count towards the cap.
  for (std::size_t i = 0; i <= kMaxObjectMarkers; ++i) text += "1 0 obj\n";
  CapturedLog log;
  const auto markers = markers_of(text);
  EXPECT_EQ(markers.size(), kMaxObjectMarkers);
  EXPECT_EQ(log.messages("Kavine::reader"),
            std::vector<std::string>{
                "object marker scan stopped at the 1000000-marker cap; reconstruction may be incomplete"});
}

TEST(RecoverXref, RebuildsTableAndPicksAUsableTrailer) {
  const TolerantError cause = errors::Xref{XrefErrorKind::Start};
  const std::string objects = "1 0 obj\n<< >>\nendobj\n5 2 obj\n(a)\nendobj\n5 0 obj\n(b)\nendobj\n";
  // Sixteen trailers whose Root names object 9, which has no header in objects. The case that uses
  // them appends one with a string as Root, so seventeen unusable trailers follow the usable one
  // and the search ends without it.
  const std::string seventeen_unusable = [] {
    std::string out;
    for (int i = 0; i < 16; ++i) out += "trailer\n<< /Root 9 0 R >>\n";
    return out;
  }();
  struct Case {
    std::string_view name;
    std::string text;
    bool want_found;
    std::int64_t want_size_entry;  // the Size of the chosen trailer, to tell trailers apart
  };
  const Case cases[] = {
      {"last trailer usable", objects + "trailer\n<< /Size 1 /Root 1 0 R >>\n", true, 1},
      {"last trailer names a missing object, the earlier one is used",
       objects + "trailer\n<< /Size 2 /Root 1 0 R >>\ntrailer\n<< /Size 3 /Root 4 0 R >>\ntrailer \n", true, 2},
      {"generation of Root is not compared", objects + "trailer << /Size 4 /Root 1 7 R >>", true, 4},
      {"the only usable trailer is seventeenth from the end",
       objects + "trailer\n<< /Size 5 /Root 1 0 R >>\n" + seventeen_unusable + "trailer\n<< /Root (x) >>", false, 0},
      {"no trailer keyword at all", objects, false, 0},
      {"no object headers", "trailer\n<< /Root 1 0 R >>", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedLog log;
    const auto section = recover_xref(bytes(c.text), cause);
    ASSERT_EQ(section.has_value(), c.want_found);
    if (!section) {
      EXPECT_TRUE(log.messages("Kavine::reader").empty());
      continue;
    }
    EXPECT_EQ(*(*section->trailer.get("Size"))->as_integer(), c.want_size_entry);
    // The later header of object 5 wins although its generation is lower.
    EXPECT_EQ(section->xref.entries,
              (std::map<std::uint32_t, TolerantXrefEntry>{{1, XrefNormal{0, 0}}, {5, XrefNormal{40, 0}}}));
    // One above the highest object number, 5; the chosen trailer's own Size of 1, 2 or 4 does not
    // change it.
    EXPECT_EQ(section->xref.size, 6U);
    // The first message counts distinct objects, 2 for three headers, and the second quotes the
    // text of cause.
    EXPECT_EQ(log.messages("Kavine::reader"),
              (std::vector<std::string>{
                  "reconstructed cross-reference table with 2 objects by scanning for indirect objects",
                  "cross-reference resolution failed (failed parsing cross reference table); recovered by scanning "
                  "for indirect objects"}));
  }
}

}  // namespace
}  // namespace quirelet::pdf_reader
