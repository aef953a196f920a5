/*
 * Checks layout_template_pages, which turns a whole template and optional data into finished
 * pages. The tests write templates as strings, have them parsed and laid out, mostly through
 * lay_out, and read widgets, texts and lines back from the pages; item_data supplies the data
 * groups that make a subform repeat. Expected positions come from stacking heights from the top of
 * a content area, where a piece that no longer fits starts the next area or page. Without a
 * pageSet the page is 612 × 792 and its content starts at 36, 36.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "layout_fixture.hpp"

namespace quirelet::xfa {
namespace {

// The arguments fill XfaDataNode in the order its members are declared. Name and value are both
// strings, so swapping those two members would still compile and quietly mix them up.
XfaDataNode data_node(std::string name, std::string value = {}, std::vector<XfaDataNode> children = {}) {
  return XfaDataNode{std::move(name), std::move(value), std::move(children)};
}

// The data element holding `form` with `count` children named `item`, each with a name value.
XfaDataNode item_data(std::size_t count) {
  // A count of 0 leaves `form` without children, which is how a test gets data that holds no
  // groups for the repeating subform.
  std::vector<XfaDataNode> items;
  for (std::size_t i = 0; i < count; ++i)
    items.push_back(data_node("item", "", {data_node("name", "item " + std::to_string(i))}));
  // The nesting mirrors the templates below: a root subform `form`, a repeating subform `item` in
  // it and a field `name` in that.
  return data_node("data", "", {data_node("form", "", std::move(items))});
}

// One page area of 612 × 792 whose content area is 100 points tall.
const std::string kShortPage =
    "<pageSet><pageArea name=\"P\"><contentArea x=\"36pt\" y=\"36pt\" w=\"540pt\" h=\"100pt\"/></pageArea></pageSet>";

// Lays out `body`, without data when `data` is null. The template is local and gone on return, so
// nothing the tests read from the form may point into it.
LaidOutForm lay_out(const std::string& body, const XfaDataNode* data = nullptr) {
  const XfaTemplate t = testing::parse_template_body(body);
  auto form = layout_template_pages(t, data);
  // An error is recorded here with its text, and the caller then gets a form without pages. A test
  // that indexes the pages has to check their number first.
  EXPECT_TRUE(form.has_value()) << (form ? "" : form.error().fmt());
  return form ? std::move(*form) : LaidOutForm{};
}

// Collects the full names of a page's widgets as a list, so that one comparison checks which
// fields are on the page and also their order.
std::vector<std::string> page_soms(const LaidOutPage& page) {
  std::vector<std::string> out;
  for (const PlacedItem::Widget& item : testing::items_of<PlacedItem::Widget>(page)) out.push_back(item.widget.som);
  return out;
}

TEST(PageLayout, FlowsRepeatedSubformsOverPagesOfData) {
  // Items 30 points tall: three fit into the 100-point content area, the fourth moves on.
  const std::string body = "<subform name=\"form\" layout=\"tb\">" + kShortPage +
                           "<subform name=\"item\" layout=\"tb\"><occur min=\"0\" max=\"-1\"/>"
                           "<field name=\"name\" w=\"200pt\" h=\"30pt\"/></subform></subform>";
  const XfaDataNode data = item_data(9);
  const LaidOutForm form = lay_out(body, &data);
  // Three items take 90 of the 100 points and a fourth would end at 120, so nine items need
  // exactly three pages.
  ASSERT_EQ(form.pages.size(), 3u);
  for (std::size_t p = 0; p < 3; ++p) {
    std::vector<std::string> expected;
    // The item numbers run on from page to page, so page p holds the items 3p to 3p + 2.
    for (std::size_t i = 3 * p; i < 3 * p + 3; ++i)
      expected.push_back("form[0].item[" + std::to_string(i) + "].name[0]");
    EXPECT_EQ(page_soms(form.pages[p]), expected) << p;
    const auto widgets = testing::items_of<PlacedItem::Widget>(form.pages[p]);
    // The content area starts at 36 on each page, and the third item stands two items lower, at 36
    // + 2 × 30 = 96.
    EXPECT_EQ(widgets[0].widget.y, 36) << p;
    EXPECT_EQ(widgets[2].widget.y, 96) << p;
    EXPECT_EQ(widgets[1].widget.value, "item " + std::to_string(3 * p + 1));
  }
  // The count covers the whole form and not a single page.
  EXPECT_EQ(form.widget_count, 9u);

  // Ten items need a fourth page; without data the subform's initial count of 0 still lays
  // one out.
  const XfaDataNode ten = item_data(10);
  EXPECT_EQ(lay_out(body, &ten).pages.size(), 4u);
  const LaidOutForm none = lay_out(body);
  ASSERT_EQ(none.pages.size(), 1u);
  EXPECT_EQ(page_soms(none.pages[0]), std::vector<std::string>{"form[0].item[0].name[0]"});
}

TEST(PageLayout, CountsOccurrencesWithinTheirLimits) {
  // Gives the number of instances that come from one occur element and `data_items` data groups.
  // Each instance holds one field, so the widgets can be counted instead, and at 1 point each they
  // need little room.
  const auto count = [](const std::string& occur, std::size_t data_items) {
    const XfaDataNode data = item_data(data_items);
    const LaidOutForm form = lay_out("<subform name=\"form\" layout=\"tb\"><subform name=\"item\" layout=\"tb\">" +
                                         occur + "<field name=\"name\" w=\"20pt\" h=\"1pt\"/></subform></subform>",
                                     &data);
    return form.widget_count;
  };
  // A max of -1 sets no limit of its own, yet 80 groups stop at 50 instances. A max of 5 or 1 cuts
  // them off sooner. In the last case there are no groups, and the initial count of 3 decides.
  EXPECT_EQ(count("<occur min=\"0\" max=\"-1\"/>", 80), 50u);
  EXPECT_EQ(count("<occur min=\"0\" max=\"5\"/>", 80), 5u);
  EXPECT_EQ(count("<occur min=\"1\" max=\"1\"/>", 80), 1u);
  EXPECT_EQ(count("<occur min=\"0\" max=\"-1\" initial=\"3\"/>", 0), 3u);
}

TEST(PageLayout, RepeatsASubformPerDataGroupWhateverItsLayout) {
  // The same repeating subform with three data groups, its content running in each direction or
  // given a fixed height, so that it is placed whole instead of flowed.
  const char* const layouts[] = {"layout=\"tb\"", "layout=\"lr-tb\"", "layout=\"rl-tb\"", "layout=\"position\"",
                                 "layout=\"tb\" h=\"20pt\""};
  const XfaDataNode data = item_data(3);
  for (const char* layout : layouts) {
    SCOPED_TRACE(layout);
    const LaidOutForm form =
        lay_out(std::string("<subform name=\"form\" layout=\"tb\"><subform name=\"item\" ") + layout +
                    "><occur min=\"0\" max=\"-1\"/>"
                    "<field name=\"name\" w=\"200pt\" h=\"20pt\"/></subform></subform>",
                &data);
    ASSERT_EQ(form.pages.size(), 1u);
    // Names and order are the same for each layout: the attribute says how the content inside one
    // instance runs, not how the instances follow each other.
    EXPECT_EQ(page_soms(form.pages[0]), (std::vector<std::string>{"form[0].item[0].name[0]", "form[0].item[1].name[0]",
                                                                  "form[0].item[2].name[0]"}));
    const auto widgets = testing::items_of<PlacedItem::Widget>(form.pages[0]);
    ASSERT_EQ(widgets.size(), 3u);
    // The fields stand at y 36, 56 and 76, where 36 is the top of the content area of the default
    // page.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      EXPECT_EQ(widgets[i].widget.value, "item " + std::to_string(i));
      // One instance under the other, each 20 points below the last.
      EXPECT_EQ(widgets[i].widget.y, 36 + 20 * static_cast<double>(i));
    }
  }
}

TEST(PageLayout, RepeatsTheLeaderRowAfterEveryBreak) {
  // The header is an ordinary first row of the table and, through its name in the overflow
  // element, also the leader that is drawn again on each page the table runs on to.
  const std::string body =
      "<subform name=\"form\" layout=\"tb\">" + kShortPage +
      "<subform name=\"table\" layout=\"table\" columnWidths=\"200pt\"><overflow leader=\"header\"/>"
      "<subform name=\"header\" layout=\"row\"><draw h=\"20pt\"><value><text>Header</text></value></draw></subform>"
      "<subform name=\"item\" layout=\"row\"><occur min=\"0\" max=\"-1\"/><field name=\"name\" h=\"30pt\"/></subform>"
      "</subform></subform>";
  XfaDataNode data = item_data(7);
  // The rows live under the table in the data.
  data.children[0] = data_node("form", "", {data_node("table", "", std::move(data.children[0].children))});
  const LaidOutForm form = lay_out(body, &data);
  // Page 1: header and two rows (80); then the leader and at most two rows on each page.
  ASSERT_EQ(form.pages.size(), 4u);
  // The header takes 20 points and two rows take 60. A third row would end at 110, past the 100 of
  // the content area, so seven rows split into 2, 2, 2 and 1.
  const std::vector<std::size_t> rows_per_page = {2, 2, 2, 1};
  for (std::size_t p = 0; p < form.pages.size(); ++p) {
    EXPECT_EQ(testing::texts_of(form.pages[p]), std::vector<std::string>{"Header"}) << p;
    EXPECT_EQ(testing::items_of<PlacedItem::Widget>(form.pages[p]).size(), rows_per_page[p]) << p;
    const auto header = testing::items_of<PlacedItem::Text>(form.pages[p]);
    const auto first_row = testing::items_of<PlacedItem::Widget>(form.pages[p]).at(0);
    EXPECT_LT(header[0].baseline_y, first_row.widget.y) << p;
    // 36 + 20: on the later pages it is the repeated leader that pushes the first row down.
    EXPECT_EQ(first_row.widget.y, 56) << p;
  }
  // The repeated leader does not disturb the numbering, so the second page starts with the third
  // row.
  EXPECT_EQ(page_soms(form.pages[1])[0], "form[0].table[0].item[2].name[0]");
}

TEST(PageLayout, HonoursBreaksWithoutEmptyPages) {
  const std::string field = "<field name=\"f\" w=\"20pt\" h=\"10pt\"/>";
  // Counts the pages for the given children. Fields of 10 points come nowhere near filling the
  // default page, so a second page can only come from a break.
  const auto pages = [&](const std::string& children) {
    return lay_out("<subform name=\"form\" layout=\"tb\">" + children + "</subform>").pages.size();
  };
  // The break comes before the first piece, while the page is still empty, and so starts no new
  // one.
  EXPECT_EQ(pages("<subform layout=\"tb\"><breakBefore targetType=\"pageArea\"/>" + field + "</subform>"), 1u);
  // With a field already on the page, the same break does start a second page.
  EXPECT_EQ(pages(field + "<subform layout=\"tb\"><breakBefore targetType=\"pageArea\"/>" + field + "</subform>"), 2u);
  // A break after the subform takes effect because another field follows it.
  EXPECT_EQ(pages("<subform layout=\"tb\"><breakAfter targetType=\"pageArea\"/>" + field + "</subform>" + field), 2u);
}

TEST(PageLayout, MovesPastFullContentAreas) {
  // Both areas are on the same page, the first from y 0 to 100 and the second from 400 to 500.
  const std::string two_areas =
      "<pageSet><pageArea><contentArea x=\"0\" y=\"0\" w=\"300pt\" h=\"100pt\"/>"
      "<contentArea x=\"0\" y=\"400pt\" w=\"300pt\" h=\"100pt\"/></pageArea></pageSet>";
  const auto tops = [&](const std::string& pieces) {
    const LaidOutForm form = lay_out("<subform name=\"form\" layout=\"tb\">" + two_areas + pieces + "</subform>");
    // Holds the page index and the top of each field. A move to the second area shows as y 400 on
    // the same page, and a move to the next page as a higher index.
    std::vector<std::pair<std::size_t, double>> out;
    for (std::size_t p = 0; p < form.pages.size(); ++p)
      for (const PlacedItem::Widget& w : testing::items_of<PlacedItem::Widget>(form.pages[p]))
        out.emplace_back(p, w.widget.y);
    return out;
  };
  // std::to_string writes six decimals, which keeps 40.01 and 40.02 apart. In the last case below,
  // the 150 goes into the empty first area and the 10 finds no room there and goes to 400. The 120
  // does not fit under it and starts page 1, although it is taller than that area as well.
  const auto piece = [](double h) { return "<field w=\"20pt\" h=\"" + std::to_string(h) + "pt\"/>"; };
  // 60 + 40.01 ends 0.01 past the bottom and still fits; 60 + 40.02 moves to the second area.
  EXPECT_EQ(tops(piece(60) + piece(40.01)), (std::vector<std::pair<std::size_t, double>>{{0, 0}, {0, 60}}));
  EXPECT_EQ(tops(piece(60) + piece(40.02)), (std::vector<std::pair<std::size_t, double>>{{0, 0}, {0, 400}}));
  // A piece taller than an empty area is placed there anyway; the next one moves on.
  EXPECT_EQ(tops(piece(150) + piece(10) + piece(120)),
            (std::vector<std::pair<std::size_t, double>>{{0, 0}, {0, 400}, {1, 0}}));
}

TEST(PageLayout, UsesPageAreasUpToTheirMaximum) {
  const LaidOutForm form = lay_out(
      "<subform name=\"form\" layout=\"tb\"><pageSet>"
      "<pageArea><occur max=\"1\"/><medium short=\"300pt\" long=\"400pt\"/><contentArea h=\"50pt\"/></pageArea>"
      "<pageArea><occur max=\"2\"/><medium short=\"200pt\" long=\"250pt\"/><contentArea h=\"50pt\"/></pageArea>"
      "</pageSet><field w=\"20pt\" h=\"40pt\"><occur/></field>"
      "<subform name=\"s\" layout=\"tb\"><occur min=\"4\" max=\"4\"/><field h=\"40pt\"/></subform></subform>");
  // The two page areas differ in width, so the width of a page tells which of them it came from.
  std::vector<double> widths;
  for (const LaidOutPage& page : form.pages) widths.push_back(page.width);
  // Two pieces of 40 do not fit into 50 points, so the field and the four subforms need five
  // pages. The first page area serves once, as its maximum says. The second has a maximum of 2 but
  // goes on being used, as no other area comes after it.
  EXPECT_EQ(widths, (std::vector<double>{300, 200, 200, 200, 200}));
}

// A reference in rich text shows the value of the field of that name; the walk that collects the
// values reaches fields 64 levels below the root subform and no deeper.
TEST(PageLayout, ReferencesShowFieldValuesDownToSixtyFourLevels) {
  // Gives the text shown by a draw that refers to `f`, with that field `depth` levels below the
  // root. The loops start at 1, so a depth of 1 adds no subform and the field is a direct child of
  // the root.
  const auto shown_with_field_at = [](int depth) {
    std::string nested;
    for (int i = 1; i < depth; ++i) nested += "<subform>";
    // A hidden field adds no widget or text of its own but still lends its value to the reference,
    // so the text of the page is the draw's alone.
    nested += "<field name=\"f\" presence=\"hidden\"><value><text>Ada</text></value></field>";
    for (int i = 1; i < depth; ++i) nested += "</subform>";
    const LaidOutForm form = lay_out(
        "<subform name=\"form\" layout=\"tb\"><draw w=\"300pt\"><value><exData contentType=\"text/html\">"
        "<body xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">"
        "<p>Name: <span xfa:embed=\"#f\"/></p></body></exData></value></draw>" +
        nested + "</subform>");
    // The text around a reference and the text put in its place may be separate items on the page,
    // so they are joined before the comparison.
    std::string shown;
    // lay_out gives no pages after an error. With this check the comparison then fails on an empty
    // string instead of reading a page that isn't there.
    if (!form.pages.empty())
      for (const std::string& t : testing::texts_of(form.pages[0])) shown += t;
    return shown;
  };
  // 64 is the last depth that is reached and 65 the first that is not. There the reference turns
  // into empty text and the rest of the paragraph stays.
  for (const auto& [depth, expected] :
       std::vector<std::pair<int, std::string>>{{1, "Name: Ada"}, {64, "Name: Ada"}, {65, "Name: "}}) {
    EXPECT_EQ(shown_with_field_at(depth), expected) << "field " << depth << " levels below the root";
  }
}

// Values are found by field name, not by id; of two fields of one name the one met last counts,
// the page areas' fields coming after the body's; a field without a text value shows nothing.
TEST(PageLayout, ReferencesFindFieldsByNameTheLastOfANameWinning) {
  // The page area has a field `who` with the value Area in each case, so a body field of the same
  // name competes with it.
  const auto shown_for = [](const std::string& reference, const std::string& fields) {
    const LaidOutForm form = lay_out(
        "<subform name=\"form\" layout=\"tb\"><pageSet><pageArea><contentArea h=\"300pt\"/>"
        "<field name=\"who\" presence=\"hidden\"><value><text>Area</text></value></field>"
        "</pageArea></pageSet><draw w=\"300pt\"><value><exData contentType=\"text/html\">"
        "<body xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">"
        "<p>Is <span xfa:embed=\"#" +
        reference + "\"/></p></body></exData></value></draw>" + fields + "</subform>");
    std::string shown;
    if (!form.pages.empty())
      for (const std::string& t : testing::texts_of(form.pages[0])) shown += t;
    return shown;
  };
  const std::string body = "<field name=\"who\" presence=\"hidden\"><value><text>Body</text></value></field>";
  const std::string by_id = "<field id=\"tag\" presence=\"hidden\"><value><text>Tagged</text></value></field>";
  // The second `pic` has a line as its value, which gives no text.
  const std::string picture =
      "<field name=\"pic\" presence=\"hidden\"><value><text>Old</text></value></field>"
      "<field name=\"pic\" presence=\"hidden\"><value><line/></value></field>";
  // Area wins although the page area is written before the body field: the order in which the
  // values are collected counts, not their order in the markup.
  EXPECT_EQ(shown_for("who", body), "Is Area");
  EXPECT_EQ(shown_for("tag", by_id), "Is ");
  // The second field replaces the value of the first even though it has no text, so the reference
  // does not fall back on Old.
  EXPECT_EQ(shown_for("pic", picture), "Is ");
}

TEST(PageLayout, ShowsPageNumbersAndTheFinalPageCount) {
  // The footer belongs to the page area and sits at y 10, above the content that starts at 100.
  // Its references reach two fields that have an id and no name, and the scripts of those fields
  // decide between the page's number and the page count.
  const LaidOutForm form = lay_out(
      "<subform name=\"form\" layout=\"tb\"><pageSet><pageArea><contentArea y=\"100pt\" h=\"100pt\"/>"
      "<draw name=\"footer\" x=\"10pt\" y=\"10pt\" w=\"300pt\"><value><exData contentType=\"text/html\">"
      "<body xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">"
      "<p>Page <span xfa:embed=\"#pn\"/> of <span xfa:embed=\"#pc\"/></p></body></exData></value></draw>"
      "<field id=\"pn\" presence=\"hidden\"><event "
      "activity=\"ready\"><script>xfa.layout.page(this)</script></event></field>"
      "<field id=\"pc\" presence=\"hidden\"><event activity=\"layoutReady\"><script>this.rawValue = "
      "xfa.layout.pageCount()</script></event></field>"
      "</pageArea></pageSet>"
      "<subform name=\"s\" layout=\"tb\"><occur min=\"3\" max=\"3\"/><field h=\"60pt\"/></subform></subform>");
  // Two fields of 60 do not fit into 100 points, so each of the three instances takes a page of
  // its own.
  ASSERT_EQ(form.pages.size(), 3u);
  for (std::size_t p = 0; p < 3; ++p) {
    std::string shown;
    for (const std::string& t : testing::texts_of(form.pages[p])) shown += t;
    // The first page already says 3, a number that is known only once the last page is laid out.
    EXPECT_EQ(shown, "Page " + std::to_string(p + 1) + " of 3") << p;
  }
}

TEST(PageLayout, FailsPastFiveHundredPages) {
  // Each draw fills the 100-point content area completely, so 50 instances make 50 pages.
  const LaidOutForm one_short = lay_out(
      "<subform name=\"form\" layout=\"tb\">" + kShortPage +
      "<subform name=\"s\" layout=\"tb\"><occur min=\"50\" max=\"50\"/><draw h=\"100pt\"/></subform></subform>");
  EXPECT_EQ(one_short.pages.size(), 50u);
  std::string many = "<subform name=\"form\" layout=\"tb\">" + kShortPage;
  // Eleven subforms of 50 instances would make 550 pages. Several subforms are needed because the
  // instances of a single one stop at 50.
  for (int i = 0; i < 11; ++i)
    many += "<subform name=\"s\" layout=\"tb\"><occur min=\"50\" max=\"50\"/><draw h=\"100pt\"/></subform>";
  const XfaTemplate t = testing::parse_template_body(many + "</subform>");
  // This calls the layout directly, because lay_out would record the expected error as a test
  // failure.
  const auto form = layout_template_pages(t, nullptr);
  ASSERT_FALSE(form.has_value());
  EXPECT_EQ(form.error().fmt(), "the form lays out to more than 500 pages");
}

// Hostile templates end with a result or the specified error, quickly.
TEST(PageLayout, BoundsTheWorkOfHostileTemplates) {
  // Expanded in full, 60 levels of 50 instances would be 50 to the power of 60 subforms, so this
  // case can end only through a limit within the layout.
  std::string deep;
  for (int i = 0; i < 60; ++i) deep += "<subform name=\"n\" layout=\"tb\"><occur min=\"50\" max=\"50\"/>";
  for (int i = 0; i < 60; ++i) deep += "</subform>";
  std::string deep_positioned;
  for (int i = 0; i < 60; ++i) deep_positioned += "<subform><field/><field/>";
  for (int i = 0; i < 60; ++i) deep_positioned += "</subform>";
  // In full this table would have 60 × 50 rows of 20 fields, which is 60,000 cells.
  std::string wide_table = "<subform layout=\"table\">";
  for (int i = 0; i < 60; ++i) {
    wide_table += "<subform layout=\"row\"><occur min=\"50\" max=\"50\"/>";
    for (int j = 0; j < 20; ++j) wide_table += "<field/>";
    wide_table += "</subform>";
  }
  wide_table += "</subform>";
  // The other cases strain one thing each: sizes that are negative or far larger than the page,
  // negative insets that add room instead of taking it, pieces of 5 points and more in an area 1
  // point tall, and 5000 letters in a huge font.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"repeating subforms nested 60 deep", deep},
      {"positioned subforms nested 60 deep", deep_positioned},
      {"absurd sizes",
       "<subform w=\"100000pt\" h=\"100000pt\" layout=\"lr-tb\"><field w=\"-100000pt\"/>"
       "<field h=\"100000pt\"/><draw w=\"100000pt\"><value><text>x</text></value></draw></subform>"},
      {"negative margins",
       "<subform layout=\"tb\"><margin topInset=\"-500pt\" leftInset=\"-500pt\" bottomInset=\"-500pt\"/>"
       "<field/><field><margin leftInset=\"-100pt\" rightInset=\"-100pt\"/></field></subform>"},
      {"every piece overflows",
       "<pageSet><pageArea><contentArea h=\"1pt\"/></pageArea></pageSet>"
       "<subform layout=\"tb\"><subform h=\"5pt\"><occur min=\"50\" max=\"50\"/></subform>"
       "<subform layout=\"tb\"><occur min=\"50\" max=\"50\"/><field/></subform></subform>"},
      {"a wide table of many rows", wide_table},
      {"huge fonts and text",
       "<draw><font size=\"100000pt\"/><value><text>" + std::string(5000, 'W') + "</text></value></draw>"},
  };
  for (const auto& [name, body] : cases) {
    const XfaTemplate t = testing::parse_template_body("<subform name=\"form\" layout=\"tb\">" + body + "</subform>");
    // steady_clock never runs backwards, so setting the system clock during the test can't distort
    // the measured time.
    const auto start = std::chrono::steady_clock::now();
    const auto form = layout_template_pages(t, nullptr);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Pages and an error are both accepted, depending on whether a limit is reached. Pages have to
    // be between one and the maximum in number, and an error has to be one of the three known
    // messages.
    if (form) {
      EXPECT_GE(form->pages.size(), 1u) << name;
      EXPECT_LE(form->pages.size(), kMaxLayoutPages) << name;
    } else {
      const std::string text = form.error().fmt();
      EXPECT_TRUE(text == "the form lays out to more than 500 pages" ||
                  text == "the form is nested too deeply to lay out" ||
                  text == "the form has too many objects to lay out")
          << name << ": " << text;
    }
    EXPECT_LT(seconds, 30) << name;
  }
}

TEST(PageLayout, UsesTheDefaultPageWithoutPageSet) {
  const LaidOutForm form =
      lay_out("<subform name=\"form\"><field name=\"a\" x=\"5pt\" y=\"5pt\" w=\"50pt\"/></subform>");
  ASSERT_EQ(form.pages.size(), 1u);
  EXPECT_EQ(form.pages[0].width, 612);
  EXPECT_EQ(form.pages[0].height, 792);
  const auto widgets = testing::items_of<PlacedItem::Widget>(form.pages[0]);
  ASSERT_EQ(widgets.size(), 1u);
  // A position in the root counts from the corner of the content area: 36 + 5 = 41.
  EXPECT_EQ(widgets[0].widget.x, 41);
  EXPECT_EQ(widgets[0].widget.y, 41);
  // A hidden root lays out one empty page.
  EXPECT_TRUE(lay_out("<subform presence=\"hidden\"><field/></subform>").pages.at(0).items.empty());
}

}  // namespace
}  // namespace quirelet::xfa

namespace quirelet::xfa {
namespace {

TEST(PageLayout, InvisibleNodesKeepTheirSpaceAndFlowedSubformsDrawNoBorder) {
  const LaidOutForm form = lay_out(
      "<subform name=\"form\" layout=\"tb\">"
      "<field name=\"a\" w=\"20pt\" h=\"10pt\" presence=\"invisible\"/><field name=\"b\" w=\"20pt\" h=\"10pt\" "
      "presence=\"hidden\"/>"
      "<field name=\"c\" w=\"20pt\" h=\"10pt\"/>"
      "<subform layout=\"tb\"><border><edge/></border><field name=\"d\" w=\"20pt\" h=\"10pt\"/></subform>"
      "<subform layout=\"tb\" h=\"30pt\"><border><edge/></border><field name=\"e\" w=\"20pt\" h=\"10pt\"/></subform>"
      "</subform>");
  ASSERT_EQ(form.pages.size(), 1u);
  const auto widgets = testing::items_of<PlacedItem::Widget>(form.pages[0]);
  // The fields `c`, `d` and `e`; the invisible and the hidden one give no widget.
  ASSERT_EQ(widgets.size(), 3u);
  EXPECT_EQ(widgets[0].widget.som, "form[0].c[0]");
  EXPECT_EQ(widgets[0].widget.y, 46);  // below the invisible field, not the hidden one
  // The subform around `d` starts right below `c`, at 46 + 10, and its border takes no room. `e`
  // follows 10 points further down.
  EXPECT_EQ(widgets[1].widget.y, 56);
  EXPECT_EQ(widgets[2].widget.y, 66);
  // Only the subform with a height is placed whole, with its four edges.
  EXPECT_EQ(testing::items_of<PlacedItem::Line>(form.pages[0]).size(), 4u);
}

}  // namespace
}  // namespace quirelet::xfa
