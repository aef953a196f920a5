// The document passes: discarded parts, dead links and bookmark targets, unreferenced named
// destinations and Flate for unencoded streams.
#include "quirelet/optimize/passes.hpp"

#include "fixtures.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/optimize/optimize.hpp"

namespace quirelet::optimize {
namespace {

// Catalog 1 (with `catalog` entries), Pages 2, three pages 3..5; page 3 holds `annots`; then the
// `extra` objects from number 6 on.
std::string three_pages(const std::string& catalog, const std::string& annots, const std::vector<std::string>& extra) {
  // Objects are numbered in the order they are added, and the callers write those numbers into
  // their strings, so the order here must not change. The annots text is inserted unchanged and
  // may be an array or a reference to one.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  for (const std::string& body : extra) pdf.add(body);
  return pdf.build("/Root 1 0 R");
}

// The order of the list matters, since destinations may name a page by its index. If the pages
// cannot be listed, the result is an empty list.
PageIds pages_of(const cos::CosDocument& document) {
  return annot::annot_list_page_ids(document).value_or(PageIds{});
}

// Tries one link per document. Explicit destinations must match a page by number and generation,
// or by an index within the page count. Named ones are looked up in the catalog's /Dests and in
// the name tree. Web links stay, and so does a GoTo action without /D, as it names no target that
// could be missing.
TEST(LinkCleanup, LinksPointingNowhereAreRemoved) {
  struct Case {
    const char* link;
    bool kept;
  };
  const Case cases[] = {
      {"/Dest [4 0 R /Fit]", true},
      {"/Dest [4 1 R /Fit]", false},  // wrong generation
      {"/Dest [2 /Fit]", true},
      {"/Dest [3 /Fit]", false},  // page indexes run 0..2
      {"/Dest []", false},
      {"/A << /S /URI /URI (https://example.org) >>", true},
      {"/A << /S /GoTo >>", true},
      {"/A << /S /GoTo /D /Missing >>", false},
      {"/A << /S /GoTo /D (Chapter) >>", true},
      {"/Dest (Chapter)", true},  // a string matches the name key of /Dests
      {"/Dest (InTree)", true},
      {"/Dest 7 0 R", true},  // a destination array stored as its own object
  };
  for (const Case& c : cases) {
    // Object 6 is the annotation array, 7 a destination array and 8 the link under test. The text
    // annotation beside the link must survive each case, hence the two or one annotations expected
    // below.
    const std::string file = three_pages(
        "/Dests << /Chapter [3 0 R /Fit] >> /Names << /Dests << /Names [(InTree) [5 0 R /Fit]] >> >>", "6 0 R",
        {"[8 0 R << /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>]", "[3 0 R /XYZ 0 0 0]",
         std::string("<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] ") + c.link + " >>"});
    cos::CosDocument document = test::load(file);
    const auto cleaned = remove_invalid_links(document, pages_of(document));
    ASSERT_TRUE(cleaned) << c.link;
    EXPECT_EQ(cleaned->links, c.kept ? 0u : 1u) << c.link;
    // The page gets a direct array of what stays; the old array object stays in the document.
    const auto annots = annot::read_page_annots(document, {3, 0});
    EXPECT_EQ(annots.size(), c.kept ? 2u : 1u) << c.link;
    EXPECT_TRUE(document.get_object(6)->as_array() != nullptr);
  }
}

// The file ends at object 8, so the first item's destination, 9 0 R, leads nowhere, while the
// second item's action reaches page object 4. The walk has to remember visited items: otherwise it
// would not end, or would visit the first item again.
TEST(LinkCleanup, BookmarkTargetsAreClearedOnceEvenInALoop) {
  // Outline items 7 and 8; 8's Next leads back to 7.
  const std::string file =
      three_pages("/Outlines 6 0 R", "[]",
                  {"<< /Type /Outlines /First 7 0 R >>", "<< /Title (a) /Dest [9 0 R /Fit] /Next 8 0 R >>",
                   "<< /Title (b) /A << /S /GoTo /D [4 0 R /Fit] >> /Next 7 0 R >>"});
  cos::CosDocument document = test::load(file);
  const auto cleaned = remove_invalid_links(document, pages_of(document));
  ASSERT_TRUE(cleaned);
  EXPECT_EQ(cleaned->bookmarks, 1u);
  const cos::CosDictionary* first = document.get_object(7)->as_dictionary();
  ASSERT_NE(first, nullptr);
  // Just the dead target goes; the item keeps its title and its place in the outline.
  EXPECT_FALSE(first->contains("Dest"));
  EXPECT_TRUE(first->contains("Title"));
  EXPECT_TRUE(document.get_object(8)->as_dictionary()->contains("A"));
}

TEST(NamedDestinations, UnreferencedEntriesLeaveTreeAndDictionary) {
  // Ten tree entries in two leaves; links and actions name three of them (one through GoToR).
  std::string leaf_a = "<< /Names [";
  std::string leaf_b = "<< /Names [";
  // Counts down, so the first leaf holds d9 to d5 and the second d4 to d0. The source tree is thus
  // out of order, while the kept entries are expected in ascending order below.
  for (int i = 0; i < 10; ++i) (i < 5 ? leaf_a : leaf_b) += "(d" + std::to_string(9 - i) + ") [3 0 R /Fit] ";
  leaf_a += "] >>";
  leaf_b += "] >>";
  // The extra objects are 6 the names dictionary, 7 the tree root, 8 the first leaf, 9 to 11 the
  // links and 12 the second leaf. The root also lists itself among its kids, so reading the tree
  // must cope with a loop.
  const std::string file =
      three_pages("/Names 6 0 R /Dests << /Old [3 0 R /Fit] /d1 [3 0 R /Fit] >>", "[9 0 R 10 0 R 11 0 R]",
                  {"<< /Dests 7 0 R >>", "<< /Kids [8 0 R 12 0 R 7 0 R] >>", leaf_a,
                   "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest /d1 >>",
                   "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /GoTo /D (d7) >> >>",
                   "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /GoToR /F (x.pdf) /D (d3) >> >>", leaf_b});
  cos::CosDocument document = test::load(file);
  // Read before the pass runs, because the rebuilt tree is expected under the next free number.
  const std::uint32_t new_node = document.next_number();
  const auto removed = remove_unreferenced_destinations(document);
  ASSERT_TRUE(removed);
  // d1, d3 and d7 are in use, which leaves seven of ten tree entries to remove. d3 counts as used
  // although its action points into another file.
  EXPECT_EQ(*removed, 7u + 1u);  // seven tree entries and /Old
  const cos::CosDictionary* names = document.get_object(6)->as_dictionary();
  ASSERT_NE(names, nullptr);
  // The names dictionary is changed in place and now points to the new node.
  EXPECT_EQ(names->get_reference("Dests"), (cos::ObjectId{new_node, 0}));
  const auto kept = flatten_name_tree(document, cos::CosObject(cos::ObjectId{new_node, 0}));
  // The size must be right before the entries are indexed.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].key, "d1");
  EXPECT_EQ(kept[1].key, "d3");
  EXPECT_EQ(kept[2].key, "d7");
  EXPECT_NE(document.get_object(8)->as_dictionary(), nullptr);  // old nodes stay
  const cos::CosObject* dests = document.get_object(1)->as_dictionary()->get("Dests");
  ASSERT_NE(dests, nullptr);
  // d1 exists in the tree and in this dictionary; a reference to the name keeps both.
  EXPECT_EQ(dests->as_dictionary()->size(), 1u);
  EXPECT_TRUE(dests->as_dictionary()->contains("d1"));
}

// Runs several discards at once on one small file. The thumbnail is object 4, the structure tree
// root 5 and the image with alternates 6.
TEST(DiscardPasses, ThumbnailsTagsAlternatesAndPrintSettings) {
  testing::PdfBuilder pdf;
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R /MarkInfo << /Marked true >> "
      "/ViewerPreferences << /Duplex /Simplex /NumCopies 2 /HideToolbar true >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Thumb 4 0 R /StructParents 0 >>");
  pdf.add_stream("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "x");
  pdf.add("<< /Type /StructTreeRoot >>");
  pdf.add_stream("/Type /XObject /Subtype /Image /Alternates [] /Width 1 /Height 1", "x");  // drawn nowhere
  cos::CosDocument document = test::load(pdf.build("/Root 1 0 R"));
  OptimizeOptions options;
  // These two are switched on here; the thumbnail and alternate image discards run from the
  // default options.
  options.discard_tags = options.discard_print_settings = true;
  const auto report = optimize_document(document, options, [](const OptimizeProgress&) { return true; });
  ASSERT_TRUE(report);
  EXPECT_EQ(report->thumbnails, 1u);
  // Counted although no page draws the image and its /Alternates array is empty.
  EXPECT_EQ(report->alternate_images, 1u);
  EXPECT_TRUE(report->tags_removed);
  // /Duplex and /NumCopies are print settings and go; /HideToolbar concerns the viewer and stays.
  EXPECT_EQ(report->print_settings, 2u);
  const cos::CosDictionary* catalog = document.get_object(1)->as_dictionary();
  EXPECT_FALSE(catalog->contains("StructTreeRoot") || catalog->contains("MarkInfo"));
  EXPECT_TRUE(catalog->get("ViewerPreferences")->as_dictionary()->contains("HideToolbar"));
  const cos::CosDictionary* page = document.get_object(3)->as_dictionary();
  // /StructParents ties the page to the structure tree, so it is removed along with the tags.
  EXPECT_FALSE(page->contains("Thumb") || page->contains("StructParents"));
  EXPECT_FALSE(document.get_object(6)->as_stream()->dict.contains("Alternates"));
}

// The viewer preferences refer to object 4, which is a plain number. The run reports an error
// instead of skipping the setting.
TEST(DiscardPasses, PrintSettingsThatAreNoDictionaryFailTheRun) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /ViewerPreferences 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add("42");
  cos::CosDocument document = test::load(pdf.build("/Root 1 0 R"));
  OptimizeOptions options;
  options.discard_print_settings = true;
  const auto report = optimize_document(document, options, [](const OptimizeProgress&) { return true; });
  ASSERT_FALSE(report);
  const std::string message = report.error().message();
  EXPECT_TRUE(message.ends_with(" is not a dictionary")) << message;
  // The message has to name the object, so that the bad entry can be found in the file.
  EXPECT_NE(message.find("4 0 R"), std::string::npos) << message;
}

// Streams 3 and 4 sit on either side of the minimum length: 63 bytes stay, 64 are compressed.
// Metadata and already filtered streams are passed over whatever their length. The last text has
// 83 bytes but few repeats, so Flate would not make it smaller. The page tree is empty, so streams
// are found without being reached from a page.
TEST(StreamPass, OnlyUnfilteredStreamsWorthCompressing) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.add_stream("", std::string(63, 'a'));
  pdf.add_stream("", std::string(64, 'a'));
  pdf.add_stream("/Type /Metadata /Subtype /XML", std::string(500, 'a'));
  pdf.add_stream("/Filter /ASCIIHexDecode", std::string(500, 'a'));
  pdf.add_stream("", "the quick brown fox jumps over the lazy dog, 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ!");
  cos::CosDocument document = test::load(pdf.build("/Root 1 0 R"));
  EXPECT_EQ(flate_unencoded(document), 1u);
  EXPECT_EQ(document.get_object(4)->as_stream()->dict.get_name("Filter"), "FlateDecode");
  // Decoding must give back the original bytes, so the pass loses nothing.
  EXPECT_EQ(document.get_object(4)->as_stream()->decode(1000).value(), testing::byte_vector(std::string(64, 'a')));
  for (const std::uint32_t untouched : {3u, 5u, 6u, 7u})
    EXPECT_FALSE(document.changes().contains(untouched)) << untouched;
}

}  // namespace
}  // namespace quirelet::optimize
