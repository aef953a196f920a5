/*
 * Checks how marked content streams are put into a page's content list and taken out again by
 * kind. Most tests write the list of a page as a short layout such as "W C W HF", run one
 * operation and compare the layout read back. C is unmarked content, the two W are the q and Q
 * streams around it, and the other words are marks. The W pair keeps graphics state changes of the
 * content away from the marks drawn in front of it, so adding in front creates the pair and
 * removal drops it once no mark in front needs it.
 */
#include "quirelet/edit/stamp_marks.hpp"

#include <gtest/gtest.h>

#include "edit_fixture.hpp"

namespace quirelet::edit {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(MarkedStreams, WhereANewStreamGoes) {
  struct Case {
    std::string before;
    bool behind;
    std::string after;
  };
  // One pair encloses all the unmarked content and starts after a background, as the first two
  // cases show. An existing pair is used again, even when unmarked content follows it, as in "W C
  // W C". A stream placed behind goes first and needs no pair, and neither does a page without
  // content.
  const Case cases[] = {
      {"C C", false, "W C C W N"},
      {"BG C", false, "BG W C W N"},
      {"W C W HF", false, "W C W HF N"},
      {"W C W HF", true, "N W C W HF"},
      {"", false, "N"},
      {"", true, "N"},
      {"BG", false, "BG N"},
      {"W C W C", false, "W C W C N"},
  };
  for (const Case& c : cases) {
    auto doc = test::new_document();
    test::set_layout(doc, 0, c.before);
    ASSERT_TRUE(add_marked_content_stream(doc, test::page_id(doc, 0), "N", bytes("0 0 m\n"), c.behind));
    EXPECT_EQ(test::layout(doc, 0), c.after) << c.before << (c.behind ? " behind" : " in front");
  }
}

TEST(MarkedStreams, OneIndirectStreamIsWrappedAndTheWrapPairIsExact) {
  auto doc = test::new_document();
  ASSERT_TRUE(add_marked_content_stream(doc, test::page_id(doc, 0), "Watermark", bytes("x"), false));
  EXPECT_EQ(test::layout(doc, 0), "W C W WM");
  const auto list = *page_content_refs(doc, test::page_id(doc, 0));
  // The two streams must balance, q saving the graphics state and Q restoring it. The newline ends
  // the PDF comment, which would otherwise run on to the end of the line.
  EXPECT_EQ(*doc.resolve(list[0])->as_stream()->decode(100), bytes("q %Vellumor\n"));
  EXPECT_EQ(*doc.resolve(list[2])->as_stream()->decode(100), bytes("Q %Vellumor\n"));
  EXPECT_EQ(*doc.resolve(list[3])->as_stream()->decode(100), bytes("x"));
  EXPECT_EQ(doc.resolve(list[3])->as_stream()->dict.get_name("Filter"), "FlateDecode");
}

TEST(MarkedStreams, MarksThatAreNotNamesCountAsUnmarked) {
  auto doc = test::new_document();
  cos::CosDictionary dict;
  dict.set("QZMark", cos::CosObject::new_string("Watermark"));
  const std::uint32_t n = doc.add_object(cos::CosDictionary{});
  // The object is added as an empty dictionary to get a number and then replaced by the stream.
  doc.replace_object(n, cos::CosObject(cos::CosStream::make(std::move(dict), {})));
  // The mark is a string here and not a name, so the stream counts as unmarked. A dictionary given
  // directly is read too, and a reference to a missing object yields no mark instead of an error.
  EXPECT_FALSE(read_stream_mark(doc, cos::CosObject(cos::ObjectId{n, 0})));
  EXPECT_EQ(read_stream_mark(doc, cos::CosObject(stamp_mark_dictionary("Added"))), "Added");
  EXPECT_FALSE(read_stream_mark(doc, cos::CosObject(cos::ObjectId{9999, 0})));
}

TEST(MarkedStreams, KindsAreListedOnceInTheOrderMet) {
  auto doc = test::new_document(3);
  test::set_layout(doc, 0, "WM C");
  // Added and the unknown words are no stamp kinds, and the lower-case "watermark" does not count
  // as one. The watermark on the third page repeats the first, so the list has two entries.
  test::set_layout(doc, 1, "W C W HF A Flattened watermark");
  test::set_layout(doc, 2, "WM W C W");
  EXPECT_EQ(find_existing_stamps(doc), (std::vector<StampKind>{StampKind::Watermark, StampKind::HeaderFooter}));
  EXPECT_TRUE(find_existing_stamps(test::new_document(2)).empty());
}

TEST(StampRemoval, TakesOutOneKindAndTheWrapPairWhenNothingMarkedStaysInFront) {
  struct Case {
    std::string before;
    StampKind kind;
    std::string after;
    std::uint64_t count;
  };
  // The count covers removed stamps and not the pair: "W C W" loses its pair with a count of 0.
  // The pair stays while any mark is left in front, such as the watermark in the second case, but
  // a background behind the content does not hold it. Kinds match by the exact word, so
  // "watermark" and "WatermarkX" stay.
  const Case cases[] = {
      {"W C W HF", StampKind::HeaderFooter, "C", 1},
      {"W C W WM HF", StampKind::HeaderFooter, "W C W WM", 1},
      {"BG W C W HF", StampKind::HeaderFooter, "BG C", 1},
      {"WM W C W HF", StampKind::Watermark, "W C W HF", 1},
      {"W C W A", StampKind::Watermark, "W C W A", 0},
      {"W C W", StampKind::Background, "C", 0},
      {"W C W HF C", StampKind::HeaderFooter, "C C", 1},
      {"BG", StampKind::Background, "", 1},
      {"W C W watermark WatermarkX", StampKind::Watermark, "W C W watermark WatermarkX", 0},
  };
  for (const Case& c : cases) {
    auto doc = test::new_document();
    test::set_layout(doc, 0, c.before);
    const auto removed = remove_page_stamps(doc, {0}, c.kind);
    ASSERT_TRUE(removed) << c.before;
    EXPECT_EQ(*removed, c.count) << c.before;
    EXPECT_EQ(test::layout(doc, 0), c.after) << c.before;
  }
}

TEST(StampRemoval, UnknownPageIsRefusedBeforeAnyChange) {
  auto doc = test::new_document(2);
  test::set_layout(doc, 0, "W C W HF");
  const auto removed = remove_page_stamps(doc, {0, 7}, StampKind::HeaderFooter);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().describe(), "page 7 does not exist");
  // Page 0 comes first in the set and has a header to remove, so its unchanged layout shows that
  // all page numbers are checked before the first removal.
  EXPECT_EQ(test::layout(doc, 0), "W C W HF");
}

TEST(MarkedStreams, PageObjectThatIsNotADictionaryIsRefused) {
  auto doc = test::new_document();
  // The page's id is taken while the page tree is intact, because the next line overwrites the
  // page object with a number.
  const cos::ObjectId page = test::page_id(doc, 0);
  doc.replace_object(page.number, cos::CosObject(5));
  const auto added = add_marked_content_stream(doc, page, "Added", bytes("x"), false);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().describe(), "object " + page.to_string() + " is not a dictionary");
}

}  // namespace
}  // namespace quirelet::edit
