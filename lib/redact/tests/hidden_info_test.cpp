// Hidden information: the nine counts of the report on small documents built for each rule, the
// pass that finds and removes hidden text and switched-off layers, and removal by category.
#include "quirelet/redact/hidden_info.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/rewrite.hpp"
#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

using Category = HiddenInfoCategory;

// Object 1 the catalog, 2 the pages, 3 the one page, 4 its content, 5 Helvetica, then the extra
// objects from 6 on.
struct Doc {
  // Raw PDF text spliced into the catalog dictionary. Each member has a default, so a case can
  // name just the parts it needs and still get a valid one-page document.
  std::string catalog{};
  std::string page{};
  std::string resources{};
  std::string content = "BT /F1 10 Tf 100 700 Td (Visible) Tj ET";
  // The value of the page's /Contents entry, kept apart from the content itself so that a test can
  // point the page at an object that is not a stream.
  std::string contents = "4 0 R";
  std::vector<std::string> extras{};
  std::string trailer{};
};

// Objects are numbered by the order in which they are added, and the dictionaries here and in the
// tests name them by literal numbers such as "5 0 R". Adding an object before the extras would
// shift every reference from 6 on.
std::string build(const Doc& doc) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + doc.catalog + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + doc.contents +
          " /Resources << /Font << /F1 5 0 R >> " + doc.resources + " >> " + doc.page + " >>");
  pdf.add_stream("", doc.content);
  pdf.add(std::string(test::kFont));
  for (const std::string& extra : doc.extras) {
    // An extra written as "stream:ENTRIES|DATA" becomes a stream, and the bar is required. The 7
    // is the length of the prefix, so "stream:/Type /Metadata|<x/>" splits into the entries "/Type
    // /Metadata" and the data "<x/>". The first bar divides the two, so the data may hold further
    // bars but the entries may not.
    if (extra.starts_with("stream:")) {
      const std::size_t bar = extra.find('|');
      pdf.add_stream(extra.substr(7, bar - 7), extra.substr(bar + 1));
    } else {
      pdf.add(extra);
    }
  }
  return pdf.build("/Root 1 0 R " + doc.trailer);
}

cos::CosDocument open(const Doc& doc) {
  return test::load(build(doc));
}

// Uses the enumerator's numeric value as the index, so the report must list its categories in
// enumerator order. The at() call throws if a category has no slot.
std::uint64_t count(const HiddenInfoReport& report, Category category) {
  return report.at(static_cast<std::size_t>(category)).count;
}

// Gives an empty dictionary when the object is missing or has none, so a contains() check that
// expects false also passes for an absent object. Tests that rely on it therefore pair it with a
// positive check where the difference matters.
cos::CosDictionary object_dict(const cos::CosDocument& document, std::uint32_t number) {
  const cos::ObjectRef held = document.get_object(number);
  return held && held->dictionary_of() ? held->dictionary_of()->clone() : cos::CosDictionary{};
}

// Decodes the first page's content as the document holds it now, so calling it before and after a
// removal shows what changed. Each content item must resolve to a stream that decodes within 1
// MiB, and the pieces are joined with nothing between them.
std::string page_content(const cos::CosDocument& document) {
  const pagetree::PageEntry page = pagetree::flatten_page_tree(document).at(0);
  std::string all;
  const cos::ObjectRef contents = document.resolve(*page.dict.get("Contents"));
  // /Contents may be one stream or an array of them. A single value is wrapped in a one-item
  // array, still as the unresolved reference, because the loop below resolves each item itself.
  const cos::CosArray items = contents->as_array() ? *contents->as_array() : cos::CosArray{*page.dict.get("Contents")};
  for (const cos::CosObject& item : items) {
    const auto decoded = document.resolve(item)->as_stream()->decode(1 << 20);
    all.append(decoded->begin(), decoded->end());
  }
  return all;
}

TEST(HiddenInfoReport, ADocumentWithNothingHiddenGivesNineZerosInCategoryOrder) {
  const HiddenInfoReport report = report_hidden_information(open({}));
  ASSERT_EQ(report.size(), 9u);
  // Checks the order along with the zeros, since the report is read by position elsewhere in these
  // tests.
  for (std::size_t k = 0; k < report.size(); ++k) {
    EXPECT_EQ(report[k].category, kAllHiddenInfoCategories[k]);
    EXPECT_EQ(report[k].count, 0u) << hidden_info_category_id(report[k].category);
  }
}

// Each document is built around one rule, and the expected number tells how that rule counts. One
// metadata stream used by both catalog and page gives 2, so uses are counted and not distinct
// objects, while an Info dictionary gives one for each entry it holds.
TEST(HiddenInfoReport, EachRuleCountsWhatItCovers) {
  struct Case {
    const char* what;
    Doc doc;
    Category category;
    std::uint64_t expected;
  };
  // Object 6 is the first extra, so a case using this trailer must put its Info dictionary first
  // in the extras.
  const std::string five_info = "/Info 6 0 R";
  // Names arrays hold key and value pairs, so five items make two entries and the last key alone
  // counts nothing. The six links and actions are the catalog's AA, the page's AA, the named
  // script, the link, the link's own AA and the widget's A; an empty AA counts too. In the
  // outline, item 8 is reached both as child and as next sibling of 7, which gives 3 visits. An
  // item that is its own Next would go on for ever, so the walk ends at 100,000.
  const std::vector<Case> cases = {
      {"five info entries",
       {.extras = {"<< /Title (t) /Author (a) /Subject (s) /Keywords (k) /Creator (c) >>"}, .trailer = five_info},
       Category::Metadata,
       5},
      {"empty info", {.extras = {"<< >>"}, .trailer = "/Info 6 0 R"}, Category::Metadata, 0},
      {"catalog and page metadata",
       {.catalog = "/Metadata 6 0 R", .page = "/Metadata 6 0 R", .extras = {"stream:/Type /Metadata|<x/>"}},
       Category::Metadata,
       2},
      {"popup, redact and widget are no comments; no subtype and a direct one are",
       {.page = "/Annots [6 0 R 7 0 R 8 0 R 9 0 R << /Subtype /Square /Rect [0 0 1 1] >>]",
        .extras = {"<< /Subtype /Popup /Rect [0 0 1 1] >>", "<< /Subtype /Redact /Rect [0 0 1 1] >>",
                   "<< /Subtype /Widget /Rect [0 0 1 1] >>", "<< /Type /Annot /Rect [0 0 1 1] >>"}},
       Category::Comments,
       2},
      {"a names array of five items counts two",
       {.catalog = "/Names << /EmbeddedFiles << /Names [(a) 6 0 R (b) 6 0 R (c)] >> >>",
        .extras = {"<< /Type /Filespec >>"}},
       Category::Attachments,
       2},
      {"file attachment annotations",
       {.page = "/Annots [6 0 R]", .extras = {"<< /Subtype /FileAttachment /Rect [0 0 1 1] >>"}},
       Category::Attachments,
       1},
      {"a destination array as opening action",
       {.catalog = "/OpenAction [3 0 R /Fit]"},
       Category::LinksActionsScripts,
       0},
      {"an action dictionary as opening action",
       {.catalog = "/OpenAction << /S /URI /URI (http://x) >>"},
       Category::LinksActionsScripts,
       1},
      {"links, page and catalog AA, a widget action, scripts",
       {.catalog = "/AA << >> /Names << /JavaScript << /Names [(s) 7 0 R] >> >>",
        .page = "/AA << >> /Annots [6 0 R 8 0 R]",
        .extras = {"<< /Subtype /Link /Rect [0 0 1 1] /AA << >> >>", "<< /S /JavaScript /JS (1) >>",
                   "<< /Subtype /Widget /Rect [0 0 1 1] /A 7 0 R >>"}},
       Category::LinksActionsScripts,
       6},
      {"piece info of catalog and page",
       {.catalog = "/PieceInfo << >>", .page = "/PieceInfo << >>"},
       Category::PrivateData,
       2},
      {"outline items",
       {.catalog = "/Outlines 6 0 R", .extras = {"<< /First 7 0 R >>", "<< /Next 8 0 R /First 8 0 R >>", "<< >>"}},
       Category::Bookmarks,
       3},
      {"an outline item whose Next is itself",
       {.catalog = "/Outlines 6 0 R", .extras = {"<< /First 7 0 R >>", "<< /Next 7 0 R >>"}},
       Category::Bookmarks,
       100'000},
      {"an outline tree without items", {.catalog = "/Outlines << /Type /Outlines >>"}, Category::Bookmarks, 0},
      {"glyphs in render mode 3", {.content = "BT /F1 10 Tf 3 Tr 100 700 Td (abc) Tj ET"}, Category::HiddenText, 3},
      {"glyphs outside the page box", {.content = "BT /F1 10 Tf 700 700 Td (ab) Tj ET"}, Category::HiddenText, 2},
      {"a zero-size glyph outside the page box",
       {.content = "BT /F1 0 Tf 700 700 Td (a) Tj ET"},
       Category::HiddenText,
       0},
  };
  // Just the category under test is compared. A document may raise other counts as well without
  // failing its case.
  for (const Case& c : cases) {
    const cos::CosDocument document = open(c.doc);
    EXPECT_EQ(count(report_hidden_information(document), c.category), c.expected) << c.what;
  }
}

// The catalog is read through a Root that is a reference. With a direct dictionary there, the
// catalog rules see an empty catalog, while rules that start from the trailer go on working.
TEST(HiddenInfoReport, ARootThatIsNoReferenceCountsAnEmptyCatalog) {
  cos::CosDocument document = open({.catalog = "/PieceInfo << >> /AA << >> /Outlines 6 0 R",
                                    .extras = {"<< /First 7 0 R >>", "<< >>"},
                                    .trailer = "/Info << /Title (t) >>"});
  // The copy keeps PieceInfo, AA and Outlines, so the zeros below come from the form of Root and
  // not from missing entries.
  cos::CosDictionary direct = object_dict(document, 1);
  document.set_trailer_entry("Root", cos::CosObject(std::move(direct)));
  const HiddenInfoReport report = report_hidden_information(document);
  EXPECT_EQ(count(report, Category::PrivateData), 0u);
  EXPECT_EQ(count(report, Category::LinksActionsScripts), 0u);
  EXPECT_EQ(count(report, Category::Bookmarks), 0u);
  EXPECT_EQ(count(report, Category::Metadata), 1u) << "the trailer's Info still counts";
}

// The last argument is the depth of the node being read. Depth 32 is still read and 33 gives 0,
// which bounds the recursion on a tree that is nested too deeply or loops back on itself.
TEST(HiddenInfoReport, NameTreesBelowDepthThirtyTwoAreNotRead) {
  const cos::CosDocument document = open({});
  cos::CosDictionary leaf;
  leaf.set("Names", cos::CosObject(cos::CosArray{cos::CosObject::new_string("a"), cos::CosObject(1)}));
  EXPECT_EQ(count_name_tree_entries(document, leaf, 32), 1u);
  EXPECT_EQ(count_name_tree_entries(document, leaf, 33), 0u);
  cos::CosDictionary node;
  // The middle kid is an integer and not a dictionary, so it adds nothing and does not stop the
  // walk: 1 + 0 + 1 = 2. The same leaf given twice is counted twice.
  node.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(leaf), cos::CosObject(7), cos::CosObject(leaf)}));
  EXPECT_EQ(count_name_tree_entries(document, node, 0), 2u);
}

// A layer is hidden by the base state of /D as changed by its ON and OFF lists, and it must also
// be listed in /OCGs.
TEST(HiddenInfoReport, HiddenLayersFollowTheDefaultConfiguration) {
  struct Case {
    const char* config;
    std::vector<std::uint32_t> expected;
  };
  // With base state OFF all three groups start hidden and ON takes out 7, leaving 6 and 8 in the
  // order of /OCGs. Otherwise the result follows the OFF list, so [8 6] stays in that order. Group
  // 9 is an OCG object but is missing from /OCGs, so it is dropped. /Unchanged hides nothing by
  // itself.
  const Case cases[] = {
      {"/BaseState /OFF /ON [7 0 R]", {6, 8}},
      {"/OFF [8 0 R 9 0 R]", {8}},
      {"/BaseState /Unchanged /OFF [8 0 R 6 0 R]", {8, 6}},
      {"/ON [6 0 R]", {}},
  };
  for (const Case& c : cases) {
    const cos::CosDocument document =
        open({.catalog = std::string("/OCProperties << /OCGs [6 0 R 7 0 R 8 0 R] /D << ") + c.config + " >> >>",
              .extras = {"<< /Type /OCG /Name (a) >>", "<< /Type /OCG /Name (b) >>", "<< /Type /OCG /Name (c) >>",
                         "<< /Type /OCG /Name (x) >>"}});
    std::vector<std::uint32_t> numbers;
    for (const cos::ObjectId& id : hidden_layer_ids(document)) numbers.push_back(id.number);
    // Vectors are compared item by item, so the order of the layers is part of what is tested.
    EXPECT_EQ(numbers, c.expected) << c.config;
  }
}

// A page drawing one section in a hidden layer, one in a visible one, and an image in the hidden
// layer: objects 6 (hidden group), 7 (visible group), 8 (image).
Doc layered() {
  // A second /Off section sits inside the first, to show that nested hidden content is not counted
  // twice. The image is drawn outside any marked section and is hidden through the /OC entry in
  // its own dictionary. The hidden group stands in /Order both at the top level and inside a
  // nested array, which are treated differently on removal.
  return {
      .catalog = "/OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R] /Order [6 0 R [6 0 R 7 0 R]] >> >>",
      .resources = "/Properties << /Off 6 0 R /On 7 0 R >> /XObject << /Im 8 0 R >>",
      .content =
          "/OC /Off BDC BT /F1 10 Tf 100 700 Td (Secret) Tj ET /OC /Off BDC 0 0 1 1 re f EMC EMC\n"
          "/OC /On BDC BT /F1 10 Tf 100 600 Td (Shown) Tj ET EMC\n"
          "q 10 0 0 10 0 0 cm /Im Do Q",
      .extras = {"<< /Type /OCG /Name (off) >>", "<< /Type /OCG /Name (on) >>",
                 "stream:/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                 "/OC 6 0 R|\xff"}};
}

// The three flags of remove_hidden_content ask for hidden text, for hidden layers, and for the
// changes to be applied. With the last one false it is a dry run that returns a count and leaves
// the content as it was.
TEST(HiddenContent, HiddenLayerSectionsAreCountedOnceAndImagesOnlyWhenApplying) {
  cos::CosDocument document = open(layered());
  const std::string before = page_content(document);
  // The outer /Off section counts 1 and the one nested in it adds nothing. The image is left out
  // of a dry run, so this number can be lower than what applying returns.
  EXPECT_EQ(remove_hidden_content(document, false, true, false).value(), 1u);
  EXPECT_EQ(page_content(document), before) << "counting changes nothing";
  EXPECT_EQ(count(report_hidden_information(document), Category::HiddenLayers), 2u) << "one group and one section";
  EXPECT_EQ(remove_hidden_content(document, false, true, true).value(), 2u) << "the section and the image";
  const std::string after = page_content(document);
  EXPECT_EQ(after.find("Secret"), std::string::npos) << after;
  // The resource dictionary is not part of this text, so this finds the drawing operator's
  // operand. The image's own /OC is enough to remove its use.
  EXPECT_EQ(after.find("/Im"), std::string::npos) << after;
  EXPECT_NE(after.find("(Shown) Tj"), std::string::npos) << after;
  // The visible section keeps its marks as well as its text, so it can still be switched on and
  // off as a layer.
  EXPECT_NE(after.find("/OC /On BDC"), std::string::npos) << after;
}

TEST(HiddenContent, WithNothingAskedNoPageIsRead) {
  // The page's content is no stream, which a pass that read it would report.
  Doc broken{.contents = "5 0 R"};
  cos::CosDocument document = open(broken);
  // Layers are asked for, but the document has no optional content and so no hidden layer. The
  // pass ends before it reads object 5, the font dictionary that stands where the content stream
  // should be.
  EXPECT_EQ(remove_hidden_content(document, false, true, true).value(), 0u);
  // Hidden text can be on any page, so this request has to read the content and reports that it
  // cannot.
  const auto failed = remove_hidden_content(document, true, false, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, RedactError::Kind::UnreadableContent);
  // The same request as a dry run passes over the unreadable page and returns 0, so a zero count
  // from it does not prove that the page was examined.
  EXPECT_EQ(remove_hidden_content(document, true, false, false).value(), 0u) << "counting skips the page";
}

// Removed glyphs are replaced by a TJ adjustment of the same advance, so that text after them in
// the line does not move.
TEST(HiddenContent, InvisibleAndOutsideTextGoesWhileTheRestKeepsItsPlace) {
  struct Case {
    const char* content;
    const char* expected;  // in the rewritten stream; null when it stays unchanged
    std::uint64_t removed;
  };
  // TJ numbers are thousandths of the font size, and a negative one moves right. Each glyph here
  // advances 500, so two removed glyphs leave -1000. At size 10 that is 5 units a glyph: from x =
  // 605, a starts at 605, b at 610 and c at 615. The page ends at 612, so b, which crosses the
  // edge, stays and c goes. Mode 7 adds text to the clipping path without painting it and is
  // treated as invisible like mode 3.
  const Case cases[] = {
      {"BT /F1 10 Tf 7 Tr 100 700 Td (ab) Tj ET", "[-1000] TJ", 2},
      {"BT /F1 10 Tf 3 Tr 100 700 Td (ab) Tj 0 Tr (c) Tj ET", "(c) Tj", 2},
      {"BT /F1 10 Tf 605 700 Td (abc) Tj ET", "[(ab) -500] TJ", 1},
      {"BT /F1 0 Tf 700 700 Td (a) Tj ET", nullptr, 0},
      {"BT /F1 10 Tf 100 700 Td (abc) Tj ET", nullptr, 0},
  };
  for (const Case& c : cases) {
    cos::CosDocument document = open({.content = c.content});
    EXPECT_EQ(remove_hidden_content(document, true, false, true).value(), c.removed) << c.content;
    const std::string after = page_content(document);
    if (c.expected == nullptr) {
      // With nothing to remove the content must stay the same byte for byte, not just draw the
      // same.
      EXPECT_EQ(after, c.content);
    } else {
      EXPECT_NE(after.find(c.expected), std::string::npos) << c.content << " gave " << after;
    }
  }
}

// A membership dictionary names one group or an array of them. The test document ends at object 5,
// so groups 6 and 7 do not exist in it and the answers rest on comparing ids.
TEST(HiddenContent, MembershipDictionariesAreHiddenOnlyWhenEveryGroupIs) {
  const cos::CosDocument document = open({});
  const std::vector<cos::ObjectId> hidden = {{6, 0}};
  const auto ocmd = [](cos::CosObject groups) {
    cos::CosDictionary dict;
    dict.set("Type", cos::CosObject::new_name("OCMD"));
    // Passing null leaves /OCGs out altogether, which gives the case of a membership dictionary
    // without groups.
    if (!groups.is_null()) dict.set("OCGs", std::move(groups));
    return cos::CosObject(std::move(dict));
  };
  EXPECT_TRUE(is_hidden_optional_content(hidden, document, cos::CosObject(cos::ObjectId{6, 0})));
  // The generation is part of the match: 6 1 R is a different object from the hidden 6 0 R.
  EXPECT_FALSE(is_hidden_optional_content(hidden, document, cos::CosObject(cos::ObjectId{6, 1})));
  EXPECT_TRUE(is_hidden_optional_content(hidden, document, ocmd(cos::CosObject(cos::ObjectId{6, 0}))));
  EXPECT_TRUE(is_hidden_optional_content(hidden, document, ocmd(cos::CosArray{cos::CosObject(cos::ObjectId{6, 0})})));
  EXPECT_FALSE(is_hidden_optional_content(
      hidden, document, ocmd(cos::CosArray{cos::CosObject(cos::ObjectId{6, 0}), cos::CosObject(cos::ObjectId{7, 0})})));
  // With no groups there is nothing that is hidden, so the content stays visible. A plain "all of
  // them are hidden" test over an empty list would say the opposite and remove it.
  EXPECT_FALSE(is_hidden_optional_content(hidden, document, ocmd(nullptr)));
  EXPECT_FALSE(is_hidden_optional_content({}, document, cos::CosObject(cos::ObjectId{6, 0})));
}

// An error here does not mean an untouched document. The pages are stored again before the outcome
// is known, which the check on /Annots shows.
TEST(StripHiddenInformation, AnEmptyRequestStoresThePagesAndRemovesNothing) {
  cos::CosDocument document =
      open({.catalog = "/Outlines 6 0 R",
            .page = "/Annots 7 0 R",
            .extras = {"<< /First 8 0 R >>", "[9 0 R]", "<< >>", "<< /Subtype /Text /Rect [0 0 1 1] >>"}});
  const auto result = strip_hidden_information(document, {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, RedactError::Kind::NoMarks);
  EXPECT_EQ(result.error().describe(), "there are no redaction marks to apply");
  const cos::CosDictionary page = object_dict(document, 3);
  ASSERT_NE(page.get("Annots"), nullptr);
  // The page was built with "/Annots 7 0 R", and a reference is not an array. Getting an array
  // here means that the page was written back with its annotation list resolved into it.
  EXPECT_NE(page.get("Annots")->as_array(), nullptr) << "written directly";
  EXPECT_TRUE(object_dict(document, 1).contains("Outlines"));
  // The flag that makes the next save a full rewrite stays off, because nothing was removed.
  EXPECT_FALSE(document.content_sanitized());
}

// Opening with the outline panel makes no sense once the outline is gone, so /UseOutlines is taken
// out with it, while another mode such as /UseThumbs is left alone.
TEST(StripHiddenInformation, BookmarksAndThePageModeThatShowsThem) {
  struct Case {
    const char* page_mode;
    const char* outlines;
    bool removed;
    bool mode_stays;
  };
  // The last case has an outline without items. Its count is 0, so the call returns an error and
  // the sanitized flag stays off, yet both /Outlines and /PageMode are gone.
  const Case cases[] = {
      {"/UseOutlines", "<< /First 7 0 R >>", true, false},
      {"/UseThumbs", "<< /First 7 0 R >>", true, true},
      {"/UseOutlines", "<< /Type /Outlines >>", false, false},
  };
  for (const Case& c : cases) {
    cos::CosDocument document = open({.catalog = std::string("/Outlines 6 0 R /PageMode ") + c.page_mode,
                                      .extras = {c.outlines, "<< /Title (a) >>"}});
    const Category bookmarks[] = {Category::Bookmarks};
    const auto result = strip_hidden_information(document, bookmarks);
    EXPECT_EQ(result.has_value(), c.removed) << c.page_mode << c.outlines;
    if (result) {
      EXPECT_EQ(*result, (std::vector<HiddenInfoCount>{{Category::Bookmarks, 1}}));
    }
    const cos::CosDictionary catalog = object_dict(document, 1);
    EXPECT_FALSE(catalog.contains("Outlines")) << "goes even when it has no items";
    EXPECT_EQ(catalog.contains("PageMode"), c.mode_stays) << c.page_mode;
    EXPECT_EQ(document.content_sanitized(), c.removed);
  }
}

// A popup follows its /Parent, so it leaves with a removed annotation and stays with one that is
// kept.
TEST(StripHiddenInformation, AnnotationsGoByCategoryWithTheirPopups) {
  // 6 note, 7 its popup, 8 file attachment, 9 its popup, 10 link, 11 its popup, 12 redaction
  // mark, 13 widget with actions, 14 screen with an action, 15 popup of the widget.
  const Doc doc{
      .page = "/Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R]",
      .extras = {"<< /Subtype /Text /Rect [0 0 1 1] >>", "<< /Subtype /Popup /Parent 6 0 R >>",
                 "<< /Subtype /FileAttachment /Rect [0 0 1 1] >>", "<< /Subtype /Popup /Parent 8 0 R >>",
                 "<< /Subtype /Link /Rect [0 0 1 1] >>", "<< /Subtype /Popup /Parent 10 0 R >>",
                 "<< /Subtype /Redact /Rect [0 0 1 1] >>",
                 "<< /Subtype /Widget /Rect [0 0 1 1] /A << /S /URI >> /AA << >> >>",
                 "<< /Subtype /Screen /Rect [0 0 1 1] /A << /S /URI >> >>", "<< /Subtype /Popup /Parent 13 0 R >>"}};
  struct Case {
    std::vector<Category> request;
    std::vector<std::uint32_t> kept;
  };
  // Comments takes the note 6 with popup 7, and also the screen annotation 14. Popup 15 stays
  // because its parent is a widget. Attachments takes 8 and 9, and the links category takes 10 and
  // 11. The redaction mark 12 and the widget 13 stay in all three cases.
  const Case cases[] = {
      {{Category::Comments}, {8, 9, 10, 11, 12, 13, 15}},
      {{Category::Attachments}, {6, 7, 10, 11, 12, 13, 14, 15}},
      {{Category::LinksActionsScripts}, {6, 7, 8, 9, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    // Opened anew for each case, because a removal changes the document.
    cos::CosDocument document = open(doc);
    ASSERT_TRUE(strip_hidden_information(document, c.request));
    std::vector<std::uint32_t> kept;
    const cos::CosDictionary page = object_dict(document, 3);
    for (const cos::CosObject& item : *page.get("Annots")->as_array()) kept.push_back(item.as_reference()->number);
    EXPECT_EQ(kept, c.kept) << hidden_info_category_id(c.request[0]);
    const bool actions = c.request[0] == Category::LinksActionsScripts;
    // A widget belongs to a form field, so the links category strips its actions and leaves the
    // annotation itself on the page.
    EXPECT_EQ(object_dict(document, 13).contains("A"), !actions);
    EXPECT_EQ(object_dict(document, 13).contains("AA"), !actions);
    // This holds for Comments as well, where 14 has left the page's list: the lookup is by object
    // number and the object itself is unchanged.
    EXPECT_TRUE(object_dict(document, 14).contains("A")) << "a screen annotation keeps its action";
  }
}

TEST(StripHiddenInformation, CatalogEntriesGoAndTheResultHoldsTheCountsBefore) {
  cos::CosDocument document = open(
      {.catalog =
           "/Metadata 6 0 R /PieceInfo << >> /AF [7 0 R] /OpenAction << /S /JavaScript /JS (x) >> /AA << >> "
           "/Names << /EmbeddedFiles << /Names [(f) 7 0 R] >> /JavaScript << /Names [(s) 8 0 R] >> /Dests 9 0 R >>",
       .page = "/PieceInfo << >> /Metadata 6 0 R /AA << >>",
       .extras = {"stream:/Type /Metadata|<x/>", "<< /Type /Filespec >>", "<< /S /JavaScript /JS (1) >>", "<< >>",
                  "<< >>"},
       .trailer = "/Info 10 0 R"});
  // Taken before the removal, since afterwards these counts are all 0 and could not be compared
  // with the result.
  const HiddenInfoReport report = report_hidden_information(document);
  // Metadata is asked for twice and Comments has nothing to count. The result follows the order of
  // the request, repeats the entry for Metadata with the same number, and leaves Comments out.
  const std::vector<Category> request = {Category::Metadata,    Category::Attachments, Category::LinksActionsScripts,
                                         Category::PrivateData, Category::Metadata,    Category::Comments};
  const auto result = strip_hidden_information(document, request);
  ASSERT_TRUE(result);
  const std::vector<HiddenInfoCount> expected = {
      {Category::Metadata, count(report, Category::Metadata)},
      {Category::Attachments, 1},
      {Category::LinksActionsScripts, count(report, Category::LinksActionsScripts)},
      {Category::PrivateData, 2},
      {Category::Metadata, count(report, Category::Metadata)},
  };
  EXPECT_EQ(*result, expected) << "an empty Info counts nothing but goes all the same";
  EXPECT_EQ(count(report, Category::Metadata), 2u);
  const cos::CosDictionary catalog = object_dict(document, 1);
  // /AF goes with the attachments although the expected attachment count of 1 is the embedded file
  // name alone. What is removed can be more than what is counted.
  for (const char* key : {"Metadata", "PieceInfo", "AF", "OpenAction", "AA"})
    EXPECT_FALSE(catalog.contains(key)) << key;
  const cos::CosDictionary& names = *catalog.get("Names")->as_dictionary();
  EXPECT_FALSE(names.contains("EmbeddedFiles"));
  EXPECT_FALSE(names.contains("JavaScript"));
  // The name dictionary is edited key by key. Named destinations are no attachment or script, so
  // they must survive for links to go on working.
  EXPECT_TRUE(names.contains("Dests"));
  for (const char* key : {"Metadata", "PieceInfo", "AA"}) EXPECT_FALSE(object_dict(document, 3).contains(key)) << key;
  EXPECT_FALSE(document.trailer().contains("Info"));
  EXPECT_TRUE(document.content_sanitized());
  const HiddenInfoReport after = report_hidden_information(document);
  for (const Category category : request) EXPECT_EQ(count(after, category), 0u) << hidden_info_category_id(category);
}

TEST(StripHiddenInformation, HiddenLayersLeaveTheConfigurationButNotNestedOrderGroups) {
  cos::CosDocument document = open(layered());
  const Category layers[] = {Category::HiddenLayers};
  // The 2 are the hidden group and its one section, as the report counts them. The image is not in
  // the number.
  ASSERT_EQ(strip_hidden_information(document, layers).value(),
            (std::vector<HiddenInfoCount>{{Category::HiddenLayers, 2}}));
  // A copy, because the dictionary returned by object_dict is a temporary that ends with this
  // statement. The reference to /D below then points into this copy.
  const cos::CosDictionary properties = *object_dict(document, 1).get("OCProperties")->as_dictionary();
  EXPECT_EQ(*properties.get("OCGs"), cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{7, 0})}));
  const cos::CosDictionary& config = *properties.get("D")->as_dictionary();
  // The list stays as an empty array instead of being dropped.
  EXPECT_EQ(*config.get("OFF"), cos::CosObject(cos::CosArray{}));
  const cos::CosArray nested{cos::CosObject(cos::ObjectId{6, 0}), cos::CosObject(cos::ObjectId{7, 0})};
  // Of [6 [6 7]], the 6 at the top level is gone and the inner array is kept as it was, still
  // naming group 6.
  EXPECT_EQ(*config.get("Order"), cos::CosObject(cos::CosArray{cos::CosObject(nested)}));
  EXPECT_EQ(page_content(document).find("Secret"), std::string::npos);
}

// Object 6 is field and widget in one and has no appearance stream, so its look must be made from
// /V and /DA before the annotation is removed. /DR is what ties the name /Helv to the font in
// object 5. As it was the page's one annotation, the whole /Annots entry goes.
TEST(StripHiddenInformation, FormFieldsAreDrawnIntoThePageAndTheFormGoes) {
  cos::CosDocument document = open(
      {.catalog = "/AcroForm << /Fields [6 0 R] /DA (/Helv 12 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>",
       .page = "/Annots [6 0 R]",
       .extras = {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Jane Roe) /Rect [100 650 300 670] /P 3 0 R "
                  "/DA (/Helv 12 Tf 0 g) /F 4 >>"}});
  const Category fields[] = {Category::FormFields};
  ASSERT_EQ(strip_hidden_information(document, fields).value(),
            (std::vector<HiddenInfoCount>{{Category::FormFields, 1}}));
  EXPECT_FALSE(object_dict(document, 1).contains("AcroForm"));
  EXPECT_FALSE(object_dict(document, 3).contains("Annots"));
  // The text is read back by a separate program from a saved file, which shows that the value is
  // now real page text. This needs pdftotext at the path below.
  const std::string saved = test::write_temp(test::save(document), "flattened-field");
  const auto text = testing::run_program({"/usr/bin/pdftotext", saved, "-"});
  EXPECT_NE(text.output.find("Jane Roe"), std::string::npos) << text.output;
  std::filesystem::remove(saved);
}

TEST(StripHiddenInformation, NoCatalogRemovesNothing) {
  cos::CosDocument document = open({.catalog = "/PieceInfo << >>"});
  // Object 99 does not exist, so the catalog cannot be found though all categories are asked for.
  // Unlike an empty request on a good document, this one must leave no changed objects behind.
  document.set_trailer_entry("Root", cos::CosObject(cos::ObjectId{99, 0}));
  const auto result = strip_hidden_information(document, kAllHiddenInfoCategories);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, RedactError::Kind::NoMarks);
  EXPECT_TRUE(document.changes().empty());
}

// Here an empty result is a success, where strip_hidden_information would give NoMarks. The
// sanitized flag is set even so, so the next save leaves out whatever earlier revisions held.
TEST(SanitizeDocument, NothingHiddenIsSuccessAndTheNextSaveIsAFullRewrite) {
  cos::CosDocument clean = open({});
  EXPECT_EQ(sanitize_document(clean).value(), std::vector<HiddenInfoCount>{});
  EXPECT_TRUE(clean.content_sanitized());

  cos::CosDocument full =
      open({.catalog = "/PieceInfo << >> /Outlines 6 0 R",
            .page = "/Annots [8 0 R]",
            .content = "BT /F1 10 Tf 3 Tr 100 700 Td (Ghost) Tj ET",
            .extras = {"<< /First 7 0 R >>", "<< /Title (a) >>", "<< /Subtype /Text /Rect [0 0 1 1] >>"},
            .trailer = "/Info << /Title (Private title) >>"});
  const auto result = sanitize_document(full);
  ASSERT_TRUE(result);
  // Five categories have something to count: private data, bookmarks, comments, hidden text and
  // metadata. The others are left out of the result.
  EXPECT_EQ(result->size(), 5u);
  for (const HiddenInfoCount& entry : report_hidden_information(full))
    EXPECT_EQ(entry.count, 0u) << hidden_info_category_id(entry.category);
  const std::vector<std::uint8_t> saved = test::save(full);
  const std::string text(saved.begin(), saved.end());
  EXPECT_EQ(text.find("Private title"), std::string::npos);
  EXPECT_EQ(text.find("Ghost"), std::string::npos);
  // An incremental save would append a second end marker and keep the old objects before it. The
  // first and last marker being the same one shows that there is a single revision.
  EXPECT_EQ(text.find("%%EOF"), text.rfind("%%EOF")) << "one revision only";
  const std::string path = test::write_temp(saved, "sanitized");
  EXPECT_EQ(testing::run_program({"/usr/bin/qpdf", "--check", path}).exit_code, 0);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace quirelet::redact
