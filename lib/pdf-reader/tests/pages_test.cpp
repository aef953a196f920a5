/*
 * Assembles small documents in memory from object texts and checks how the reader finds the
 * catalog, walks the page tree and gathers the resources and fonts a page inherits.
 * DocumentBuilder parses the texts into the object table and hands the finished document over in
 * build(), so no file bytes or cross-reference table take part. The helpers page_list and
 * font_list flatten results to short strings, which lets a table of cases state order and
 * precedence as one expected text. Cycles, deep chains and damaged nodes appear beside sound
 * trees, because the walks must end on them too.
 */
#include "quirelet/pdf-reader/pages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "quirelet/pdf-reader/document.hpp"
#include "quirelet/pdf-reader/parser.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

// A failed expectation names the bad text but lets the test go on, since gtest's ASSERT macros
// cannot be used in a function that returns a value; the null object stands in. Bytes after the
// first value are not looked at, so "5 0" would go in as the integer 5.
TolerantObject parse(std::string_view text) {
  auto parsed = parse_direct_object(quirelet::testing::bytes(text), kObjectNestingBudget);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? std::move(parsed->value) : TolerantObject::null();
}

// A document from object texts, with Root 1 0 R unless told otherwise.
class DocumentBuilder {
 public:
  // The generation is fixed at 0, so texts refer to an object as "N 0 R". Adding the same number
  // again replaces the earlier object.
  DocumentBuilder& object(std::uint32_t number, std::string_view text) {
    document_.objects.insert_or_assign(ObjectId{number, 0}, parse(text));
    return *this;
  }
  DocumentBuilder& stream(std::uint32_t number, std::string_view dictionary_text) {
    auto dictionary = parse(dictionary_text);
    // The entries are moved out through a pointer into the parsed object, which has to outlive the
    // move. A text that is not a dictionary gives a stream with an empty one.
    auto* entries = dictionary.as_dictionary_mut().value_or(nullptr);
    TolerantStream stream = TolerantStream::create(entries ? std::move(*entries) : TolerantDictionary(), {});
    document_.objects.insert_or_assign(ObjectId{number, 0}, TolerantObject::stream(std::move(stream)));
    return *this;
  }
  // Objects that only make the walk's budget larger.
  DocumentBuilder& fillers(std::uint32_t from, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) object(from + i, "null");
    return *this;
  }
  // Moves the document out, so it has to be the last call on a builder. An empty root leaves the
  // trailer without a Root key; a text such as "<< /Type /Catalog >>" puts a direct object there
  // instead of a reference.
  TolerantDocument build(std::string_view root = "1 0 R") {
    if (!root.empty()) document_.trailer.set("Root", parse(root));
    return std::move(document_);
  }

 private:
  TolerantDocument document_;
};

// Gives the object numbers in page order, so pages 1 to 3 held by objects 3, 5 and 5 read "3 5 5".
// It also expects the page numbers to run from 1 without a gap.
std::string page_list(const PageMap& pages) {
  std::string out;
  std::uint32_t expected = 1;
  for (const auto& [number, id] : pages) {
    EXPECT_EQ(number, expected++);
    if (!out.empty()) out += ' ';
    out += std::to_string(id.number);
  }
  return out;
}

// Kids are visited depth first, and a page named twice counts as two pages. A skipped kid neither
// ends the walk nor uses up a page number: in the second case object 8, the last of eight kids,
// becomes page 1.
TEST(PageTree, ListsPagesInTreeOrderAndSkipsDamage) {
  struct Case {
    std::string_view name;
    TolerantDocument document;
    std::string_view pages;
  };
  // Type has to be a name in a plain dictionary, so the string (Page) in object 6 and the stream
  // in object 10 do not make pages. The last case holds three objects and so allows three steps,
  // which object 2 spends on entering itself through its first kid before object 3 is reached.
  Case cases[] = {
      {"nested tree",
       DocumentBuilder()
           .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
           .object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 6 0 R] >>")
           .object(3, "<< /Type /Page >>")
           .object(4, "<< /Type /Pages /Kids 7 0 R >>")
           .object(5, "<< /Type /Page >>")
           .object(6, "<< /Type /Page >>")
           .object(7, "[5 0 R 5 0 R]")
           .build(),
       "3 5 5 6"},
      {"kids that are not pages are skipped",
       DocumentBuilder()
           .object(1, "<< /Pages 2 0 R >>")
           .object(2, "<< /Type /Pages /Kids [7 3 0 R 4 0 R 5 0 R 9 0 R 6 0 R 10 0 R 8 0 R] >>")
           .object(3, "<< /Type /Font >>")
           .object(4, "<< /Linearized 1 >>")
           .object(5, "(a string)")
           .object(6, "<< /Type (Page) >>")
           .object(8, "<< /Type /Page >>")
           .stream(10, "<< /Type /Page >>")
           .build(),
       "8"},
      {"no Root", DocumentBuilder().object(1, "<< /Pages 2 0 R >>").object(2, "<< /Type /Page >>").build(""), ""},
      {"Pages not a reference",
       DocumentBuilder()
           .object(1, "<< /Pages << /Type /Pages /Kids [2 0 R] >> >>")
           .object(2, "<< /Type /Page >>")
           .build(),
       ""},
      {"node re-entering itself spends the budget of 3",
       DocumentBuilder()
           .object(1, "<< /Pages 2 0 R >>")
           .object(2, "<< /Type /Pages /Kids [2 0 R 3 0 R] >>")
           .object(3, "<< /Type /Page >>")
           .build(),
       ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page_list(c.document.get_pages()), c.pages);
  }
}

TEST(PageTree, PendingListsAreCapped) {
  {
    SCOPED_TRACE("self-entering node with a large budget");
    // Entering object 2 leads through its first kid back into object 2 and leaves the kid 3 0 R
    // pending. When no further list may be added, the walk works off those leftovers and gets one
    // page from each: the first list plus kMaxPendingKidLists more. The fillers keep the step
    // budget from ending the walk first, as it does with only three objects.
    const TolerantDocument document = DocumentBuilder()
                                          .object(1, "<< /Pages 2 0 R >>")
                                          .object(2, "<< /Type /Pages /Kids [2 0 R 3 0 R] >>")
                                          .object(3, "<< /Type /Page >>")
                                          .fillers(4, 1000)
                                          .build();
    const PageMap pages = document.get_pages();
    ASSERT_EQ(pages.size(), kMaxPendingKidLists + 1);
    for (const auto& [number, id] : pages) EXPECT_EQ(id, (ObjectId{3, 0}));
  }
  {
    SCOPED_TRACE("chain of 300 levels, each with a page");
    DocumentBuilder builder;
    builder.object(1, "<< /Pages 2 0 R >>");
    constexpr std::uint32_t kLevels = 300;
    for (std::uint32_t level = 0; level < kLevels; ++level) {
      // Nodes take even numbers and their pages the next odd one: level 0 is node 2 with page 3,
      // level 1 is node 4 with page 5. Kids names the next node before the page, so the walk goes
      // down before it lists anything. The last level names node 602, which does not exist, but
      // the cap stops the descent earlier.
      const std::uint32_t node = 2 + 2 * level;
      builder.object(
          node, "<< /Type /Pages /Kids [" + std::to_string(node + 2) + " 0 R " + std::to_string(node + 1) + " 0 R] >>");
      builder.object(node + 1, "<< /Type /Page >>");
    }
    const PageMap pages = builder.build().get_pages();
    // The root's own kids plus 256 entered levels; deepest page first.
    ASSERT_EQ(pages.size(), kMaxPendingKidLists + 1);
    // Level n holds page 3 + 2n, so the first page comes from level kMaxPendingKidLists and the
    // last from the top. The size assertion has to come first, because begin() and rbegin() must
    // not be dereferenced on an empty map.
    EXPECT_EQ(pages.begin()->second.number, 3u + 2u * kMaxPendingKidLists);
    EXPECT_EQ(pages.rbegin()->second.number, 3u);
  }
}

TEST(PageTree, WalkStaysEndedAndEstimatesWhatIsLeft) {
  const TolerantDocument document = DocumentBuilder()
                                        .object(1, "<< /Pages 2 0 R >>")
                                        .object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>")
                                        .object(3, "<< /Type /Page >>")
                                        .object(4, "<< /Type /Pages /Count 7 0 R /Kids [6 0 R] >>")
                                        .object(5, "<< /Type /Pages /Count -3 /Kids [] >>")
                                        .object(6, "<< /Type /Page >>")
                                        .object(7, "5")
                                        .build();
  PageTreeIter walk = document.page_iter();
  // A page adds 1, a node adds its Count, here the 5 that 7 0 R resolves to, and a negative Count
  // adds nothing. Object 4 really holds one page, so the figure is a hint for sizing and not a
  // bound for a loop.
  EXPECT_EQ(walk.remaining_estimate(), 1u + 5u + 0u);
  EXPECT_EQ(walk.next(), (ObjectId{3, 0}));
  EXPECT_EQ(walk.remaining_estimate(), 5u);
  EXPECT_EQ(walk.next(), (ObjectId{6, 0}));
  EXPECT_EQ(walk.next(), std::nullopt);
  EXPECT_EQ(walk.next(), std::nullopt);
  EXPECT_EQ(walk.remaining_estimate(), 0u);
}

// Only the trailer's Root leads to the catalog: with no Root the lookup fails although object 1
// has the Type Catalog. Root must be a reference, so even a catalog written directly into the
// trailer is refused.
TEST(Catalog, IsWhatTheTrailerNames) {
  struct Case {
    std::string_view name;
    TolerantDocument document;
    std::string_view error;  // empty: found
  };
  Case cases[] = {
      {"found", DocumentBuilder().object(1, "<< /Type /Catalog >>").build(), ""},
      {"no Root", DocumentBuilder().object(1, "<< /Type /Catalog >>").build(""),
       "missing required dictionary key \"Root\""},
      {"Root not a reference", DocumentBuilder().object(1, "<< /Type /Catalog >>").build("<< /Type /Catalog >>"),
       "object has wrong type; expected type Reference but found type Dictionary"},
      {"Root missing", DocumentBuilder().build(), "object ID 1 0 not found"},
      {"Root an array", DocumentBuilder().object(1, "[]").build(),
       "object has wrong type; expected type Dictionary but found type Array"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto catalog = c.document.catalog();
    if (c.error.empty()) {
      ASSERT_TRUE(catalog.has_value());
      // One dereference leaves a pointer, so this compares identity: the catalog is the dictionary
      // stored in the document, not an equal copy.
      EXPECT_EQ(*catalog, *c.document.get_dictionary(ObjectId{1, 0}));
    } else {
      ASSERT_FALSE(catalog.has_value());
      EXPECT_EQ(catalog.error().describe(), c.error);
    }
  }
}

// The names of a font map with the number of the object each font came from, found by the
// font's /Tag entry.
std::string font_list(const FontMap& fonts) {
  std::string out;
  for (const auto& [name, font] : fonts) {
    if (!out.empty()) out += ' ';
    out += std::string(name.begin(), name.end()) + "=";
    const auto tag = font->get("Tag");
    // A font without a Tag shows as "?" and one whose Tag is no integer as -1, so neither can be
    // taken for an object number.
    out += tag ? std::to_string((*tag)->as_integer().value_or(-1)) : "?";
  }
  return out;
}

// Page 10 below `ancestors` Pages nodes 100, 101, ...; the top one has Resources 90 0 R.
DocumentBuilder ancestor_chain(std::uint32_t ancestors) {
  DocumentBuilder builder;
  builder.object(10, "<< /Type /Page /Parent 100 0 R >>");
  // The nodes run from 100 to 99 + ancestors, clear of objects 10 and 90. Only the top one has
  // Resources, so F1 turns up just when the whole chain has been climbed.
  for (std::uint32_t i = 0; i < ancestors; ++i) {
    const std::uint32_t node = 100 + i;
    const std::string parent =
        i + 1 < ancestors ? " /Parent " + std::to_string(node + 1) + " 0 R" : " /Resources 90 0 R";
    builder.object(node, "<< /Type /Pages" + parent + " >>");
  }
  builder.object(90, "<< /Font << /F1 << /Tag 90 >> >> >>");
  return builder;
}

TEST(PageFonts, NearerResourcesWinAndBrokenAncestryFails) {
  struct Case {
    std::string_view name;
    TolerantDocument document;
    std::string_view fonts;  // or the error message
  };
  // In the first case F1 comes from the page and hides the parent's, and F2 from the parent hides
  // the grandparent's, while F10 is inherited from two levels up. F0, F3 and F4 drop out as a
  // stream, an integer and a missing object. F10 precedes F2 because names sort by bytes, not by
  // number.
  Case cases[] = {
      {"own resources win over the parent's",
       DocumentBuilder()
           .object(10, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 << /Tag 10 >> >> >> >>")
           .object(2, "<< /Type /Pages /Resources 3 0 R /Parent 4 0 R >>")
           .object(3, "<< /Font 5 0 R >>")
           .object(4, "<< /Type /Pages /Resources 6 0 R >>")
           .object(5, "<< /F1 << /Tag 5 >> /F2 7 0 R /F0 8 0 R /F3 12 /F4 99 0 R >>")
           .object(6, "<< /Font << /F2 << /Tag 6 >> /F10 << /Tag 6 >> >> >>")
           .object(7, "<< /Tag 7 >>")
           .stream(8, "<< /Tag 8 >>")
           .build(),
       "F1=10 F10=6 F2=7"},
      {"referenced resources of the page itself",
       DocumentBuilder()
           .object(10, "<< /Type /Page /Resources 3 0 R >>")
           .object(3, "<< /Font << /A << /Tag 3 >> >> >>")
           .build(),
       "A=3"},
      {"100 ancestors", ancestor_chain(100).build(), "F1=90"},
      {"101 ancestors", ancestor_chain(101).build(),
       "object graph traversal reached the nesting-depth limit, may indicate a reference cycle"},
      {"parent chain returns to an ancestor",
       DocumentBuilder()
           .object(10, "<< /Type /Page /Parent 2 0 R >>")
           .object(2, "<< /Type /Pages /Parent 3 0 R >>")
           .object(3, "<< /Type /Pages /Parent 2 0 R >>")
           .build(),
       "reference cycle with object ID 2 0"},
      {"parent missing",
       DocumentBuilder().object(10, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /A << >> >> >> >>").build(),
       "object ID 2 0 not found"},
      {"parent not a dictionary",
       DocumentBuilder().object(10, "<< /Type /Page /Parent 2 0 R >>").object(2, "[]").build(),
       "object has wrong type; expected type Dictionary but found type Array"},
      {"unreadable page", DocumentBuilder().object(10, "[]").build(), ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fonts = c.document.get_page_fonts(ObjectId{10, 0});
    const auto resources = c.document.get_page_resources(ObjectId{10, 0});
    // Fonts are built on the same climb through the parents, so both calls have to succeed or fail
    // together, and with the same message.
    ASSERT_EQ(fonts.has_value(), resources.has_value());
    if (fonts) {
      EXPECT_EQ(font_list(*fonts), c.fonts);
    } else {
      EXPECT_EQ(fonts.error().describe(), c.fonts);
      EXPECT_EQ(resources.error().describe(), c.fonts);
    }
  }
}

TEST(PageResources, CollectsReferencesNearestFirst) {
  const TolerantDocument document = DocumentBuilder()
                                        .object(1, "<< /Pages 2 0 R >>")
                                        .object(2, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Resources 20 0 R >>")
                                        .object(10, "<< /Type /Page /Parent 2 0 R /Resources << >> >>")
                                        .object(11, "<< /Type /Page /Parent 9 0 R /Resources 21 0 R >>")
                                        .object(12, "<< /Type /Page /Parent 12 0 R /Resources 22 0 R >>")
                                        .build();
  const auto inline_page = document.get_page_resources(ObjectId{10, 0});
  ASSERT_TRUE(inline_page.has_value());
  // An empty inline dictionary still counts as the page's own resources; it does not stop the
  // climb, which goes on to collect the parent's 20 0 R.
  EXPECT_NE(inline_page->inline_resources, nullptr);
  EXPECT_EQ(inline_page->referenced, (std::vector<ObjectId>{{20, 0}}));

  // A missing parent fails the resources, yet the page tree still lists the page.
  EXPECT_FALSE(document.get_page_resources(ObjectId{11, 0}).has_value());
  EXPECT_EQ(page_list(document.get_pages()), "10 11");

  // A page that is its own parent is walked twice before the repeat is reported.
  std::vector<ObjectId> referenced;
  std::set<ObjectId> visited;
  // The walk starts from a dictionary without knowing its ID, so object 12 enters the visited set
  // only when it is reached as a parent. By then 22 0 R has been added once, and the second pass
  // adds it again before the parent 12 0 R is found to be a repeat. What was collected before the
  // failure stays in the vector.
  const auto walk =
      document.collect_inherited_resources(**document.get_dictionary(ObjectId{12, 0}), referenced, visited);
  ASSERT_FALSE(walk.has_value());
  EXPECT_EQ(walk.error().describe(), "reference cycle with object ID 12 0");
  EXPECT_EQ(referenced, (std::vector<ObjectId>{{22, 0}, {22, 0}}));
}

}  // namespace
}  // namespace quirelet::pdf_reader
