/*
 * Exercises the functions that read and change single entries of a document: page boxes,
 * information entries, XMP text, the catalog's opening view and a page imported as a form. The
 * tests build small documents in memory, plant raw entries with set_entry, call the function, and
 * read the result back through its reader or straight from the dictionaries. Expected box numbers
 * rest on a page of 612 by 792 points, and page indexes count from zero while error messages count
 * from one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "organize_fixture.hpp"
#include "quirelet/organize/boxes.hpp"
#include "quirelet/organize/info.hpp"
#include "quirelet/organize/initial_view.hpp"
#include "quirelet/organize/page_form.hpp"
#include "quirelet/organize/xmp.hpp"

namespace quirelet::organize::test {
namespace {

// Takes doubles, so whole numbers also become reals; the arrays set_page_boxes writes are compared
// with arrays built this way.
CosObject box(double a, double b, double c, double d) {
  return CosObject(CosArray{CosObject(a), CosObject(b), CosObject(c), CosObject(d)});
}

TEST(PageBoxes, ReadsEffectiveBoxes) {
  CosDocument doc = new_document(3);
  CosDictionary p0 = dict_of(doc, page_id(doc, 0));
  p0.remove("MediaBox");
  // p0 is a copy, so removing the key changes nothing in the document until the object is
  // replaced.
  doc.replace_object(page_id(doc, 0).number, CosObject(p0));
  // The corners are given in reverse and must come back sorted. The larger crop and trim boxes
  // below are then cut to this media box, so all three read as 0, 0, 612, 792.
  set_entry(doc, page_id(doc, 1), "MediaBox", box(612, 792, 0, 0));
  set_entry(doc, page_id(doc, 1), "CropBox", box(-10, -10, 1000, 1000));
  set_entry(doc, page_id(doc, 1), "TrimBox", box(0, 0, 2000, 2000));
  // Three numbers make no rectangle, so the reader falls back to 612 by 792, as it does for the
  // first page without a media box.
  set_entry(doc, page_id(doc, 2), "MediaBox", CosObject(CosArray{CosObject(0), CosObject(0), CosObject(612)}));
  const auto boxes = read_page_boxes(doc);
  ASSERT_TRUE(boxes.has_value());
  const Rect letter{0, 0, 612, 792};
  EXPECT_EQ((*boxes)[0].media, letter);
  EXPECT_EQ((*boxes)[0].art, letter);
  EXPECT_EQ((*boxes)[1].media, letter);
  EXPECT_EQ((*boxes)[1].crop, letter);
  EXPECT_EQ((*boxes)[1].trim, letter);
  EXPECT_EQ((*boxes)[2].media, letter);
}

TEST(PageBoxes, SetsValidatesAndRemoves) {
  struct Case {
    const char* name;
    PageBoxKind kind;
    BoxChange change;
    std::vector<std::uint64_t> pages;
    std::string error;  // empty: succeeds
  };
  // The page is 612 points wide: margins of 300 on both sides leave 12 and pass, while 306 on both
  // sides leave nothing. Two rows fix the order of the checks: a missing page is reported before
  // the refusal to remove a media box, and with an empty page list a negative margin goes
  // unreported.
  const Case cases[] = {
      {"margins", PageBoxKind::CropBox, BoxChange::Margins{36, 36, 36, 36}, {0}, ""},
      {"narrow but wide enough", PageBoxKind::CropBox, BoxChange::Margins{300, 0, 300, 0}, {0}, ""},
      {"too narrow",
       PageBoxKind::CropBox,
       BoxChange::Margins{306, 0, 306, 0},
       {1},
       "page 2 would be smaller than a point"},
      {"negative margin", PageBoxKind::TrimBox, BoxChange::Margins{-1, 0, 0, 0}, {0}, "margins must be zero or more"},
      {"not a number",
       PageBoxKind::ArtBox,
       BoxChange::Rectangle{0, 0, std::nan(""), 1},
       {0},
       "the rectangle is not a number"},
      {"media removal", PageBoxKind::MediaBox, BoxChange::Remove{}, {}, "the media box can't be removed"},
      {"range before anything else", PageBoxKind::MediaBox, BoxChange::Remove{}, {5}, "page 6 does not exist"},
      {"empty list skips margin checks", PageBoxKind::CropBox, BoxChange::Margins{-1, 0, 0, 0}, {}, ""},
      {"outside the media box",
       PageBoxKind::CropBox,
       BoxChange::Rectangle{700, 800, 900, 900},
       {0},
       "page 1 would be smaller than a point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CosDocument doc = new_document(2);
    // A refused change must leave the document untouched, so the number of recorded changes is
    // taken before the call.
    const auto before = doc.changes().size();
    const auto result = set_page_boxes(doc, c.pages, c.kind, c.change);
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().describe(), c.error);
      EXPECT_EQ(doc.changes().size(), before);
    }
  }
  CosDocument doc = new_document(2);
  ASSERT_TRUE(set_page_boxes(doc, {0}, PageBoxKind::CropBox, BoxChange::Margins{36, 36, 36, 36}).has_value());
  EXPECT_EQ(*dict_of(doc, page_id(doc, 0)).get("CropBox"), box(36.0, 36.0, 576.0, 756.0));
  // The corners are sorted to 500, 500, 1000, 1000 and then cut to the media box, which leaves
  // 500, 500, 612, 792.
  ASSERT_TRUE(set_page_boxes(doc, {1}, PageBoxKind::CropBox, BoxChange::Rectangle{1000, 1000, 500, 500}).has_value());
  EXPECT_EQ(*dict_of(doc, page_id(doc, 1)).get("CropBox"), box(500.0, 500.0, 612.0, 792.0));
  // An inherited crop box is covered by the media box rather than removed.
  set_entry(doc, {1, 0}, "CropBox", box(1, 1, 50, 50));
  ASSERT_TRUE(set_page_boxes(doc, {1}, PageBoxKind::CropBox, BoxChange::Remove{}).has_value());
  EXPECT_EQ(*dict_of(doc, page_id(doc, 1)).get("CropBox"), box(0.0, 0.0, 612.0, 792.0));
  ASSERT_TRUE(set_page_boxes(doc, {0}, PageBoxKind::TrimBox, BoxChange::Rectangle{10, 10, 20, 20}).has_value());
  ASSERT_TRUE(set_page_boxes(doc, {0}, PageBoxKind::TrimBox, BoxChange::Remove{}).has_value());
  EXPECT_FALSE(dict_of(doc, page_id(doc, 0)).contains("TrimBox"));
  // After saving and reloading, the page's own crop box must still win over the inherited 1, 1,
  // 50, 50.
  const CosDocument back = reload(save_bytes(doc));
  EXPECT_EQ((*read_page_boxes(back))[0].crop, (Rect{36, 36, 576, 756}));
}

TEST(InformationEntries, SetTrimsAndRemoves) {
  CosDocument doc = new_document(1);
  ASSERT_TRUE(set_info_entry(doc, "Title", "  Report  ").has_value());
  EXPECT_EQ(read_info_text(doc, "Title"), "Report");
  ASSERT_TRUE(doc.trailer().get_reference("Info").has_value());
  ASSERT_TRUE(set_info_entry(doc, "Author", "Zoë").has_value());
  EXPECT_EQ(read_info_text(doc, "Author"), "Zoë");
  // A value that is blank after trimming removes the entry instead of storing an empty string.
  ASSERT_TRUE(set_info_entry(doc, "Author", " \t ").has_value());
  EXPECT_FALSE(read_info_text(doc, "Author").has_value());
  // Here Info sits directly in the trailer. Setting a title must move it to an object of its own
  // and keep the Producer already there.
  CosDocument direct = new_document(1);
  CosDictionary info;
  info.set("Producer", CosObject::new_string("x"));
  direct.set_trailer_entry("Info", CosObject(info));
  ASSERT_TRUE(set_info_entry(direct, "Title", "T").has_value());
  EXPECT_EQ(read_info_text(direct, "Producer"), "x");
  EXPECT_TRUE(direct.trailer().get_reference("Info").has_value());
  CosDocument none = new_document(1);
  const auto before = none.changes().size();
  ASSERT_TRUE(set_info_entry(none, "Title", "").has_value());
  EXPECT_EQ(none.changes().size(), before);
}

TEST(Xmp, EscapesLooksUpAndBuildsThePacket) {
  EXPECT_EQ(xml_escape_text("  A & B <x>  "), "  A &amp; B &lt;x&gt;  ");
  // The control character 0x07 and U+FFFF may not appear in XML 1.0 and are dropped; the tab
  // stays, and so does the apostrophe.
  EXPECT_EQ(xml_escape_text("a\x07\tb\xEF\xBF\xBF'"), "a\tb'");
  // Unescaping makes a single pass: the "&lt;" that results is not decoded again into "<".
  EXPECT_EQ(xml_unescape("&amp;lt;"), "&lt;");
  EXPECT_EQ(xmp_property("<x pdf:Trapped='True'/>", "pdf:Trapped"), "True");
  EXPECT_EQ(xmp_property("<x pdf:Trapped=\" True\"/>", "pdf:Trapped"), " True");
  EXPECT_EQ(xmp_property("<pdf:Trapped> False </pdf:Trapped>", "pdf:Trapped"), "False");
  // The attribute's quote is never closed, and the lookup gives up there rather than going on to
  // the element. Attribute values keep their blanks, element text is trimmed, and a blank element
  // counts as absent.
  EXPECT_EQ(xmp_property("pdf:Trapped=\"True <pdf:Trapped>True</pdf:Trapped>", "pdf:Trapped"), std::nullopt);
  EXPECT_EQ(xmp_property("<pdf:Trapped>  </pdf:Trapped>", "pdf:Trapped"), std::nullopt);
  CosDocument doc = new_document(1);
  const std::string minimal = build_xmp_packet(doc, std::nullopt, "PDF/X-4", std::nullopt);
  // The exact offset pins all the text before this element, so a change to the packet's opening
  // lines shows up here.
  EXPECT_EQ(minimal.find("<pdfxid:GTS_PDFXVersion>"), 320u + 3);
  EXPECT_EQ(std::count(minimal.begin(), minimal.end(), '\n'), 8 + 3);
  EXPECT_EQ(minimal.substr(minimal.size() - 64),
            "  </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
  ASSERT_TRUE(set_info_entry(doc, "Title", "T").has_value());
  const std::string full = build_xmp_packet(doc, std::string("True"), "X'1", std::string("c"));
  // The title and the two optional arguments together add three lines to the minimal packet, 11
  // against 8.
  EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 11 + 3);
  EXPECT_NE(full.find("X'1"), std::string::npos);
}

TEST(InitialView, ReadsAndWritesTheCatalog) {
  CosDocument doc = new_document(3);
  set_entry(doc, *doc.root_id(), "PageMode", name("FullScreen"));
  set_entry(doc, *doc.root_id(), "OpenAction",
            CosObject(CosArray{CosObject(page_id(doc, 1)), name("XYZ"), CosObject(), CosObject(), CosObject(0.75)}));
  CosDictionary preferences;
  preferences.set("PrintScaling", name("None"));
  // This preference refers to a dictionary where a boolean belongs; the reader has to get past it
  // without failing.
  preferences.set("DisplayDocTitle", CosObject(add(doc, [] {
                    CosDictionary unused;
                    return unused;
                  }())));
  set_entry(doc, *doc.root_id(), "ViewerPreferences", CosObject(add(doc, preferences)));
  InitialView view = read_initial_view(doc);
  EXPECT_TRUE(view.full_screen);
  EXPECT_EQ(view.page_mode, InitialPageMode::PageOnly);
  EXPECT_EQ(view.open_page, 1u);
  EXPECT_EQ(view.magnification.kind, InitialMagnification::Kind::Percent);
  EXPECT_DOUBLE_EQ(view.magnification.percent, 75);
  // The zoom is capped at 6400 percent: 10000 is written as the factor 64.0.
  view.magnification = {InitialMagnification::Kind::Percent, 10000};
  view.lang = "  de  ";
  view.center_window = true;
  ASSERT_TRUE(set_initial_view(doc, view).has_value());
  const CosDictionary catalog = catalog_of(doc);
  EXPECT_EQ(catalog.get_name("PageMode"), "FullScreen");
  EXPECT_EQ(catalog.get("OpenAction")->as_array()->at(4), CosObject(64.0));
  EXPECT_EQ(*catalog.get("Lang"), CosObject::new_string("de"));
  const CosDictionary& written = *catalog.get("ViewerPreferences")->as_dictionary();
  EXPECT_TRUE(written.contains("PrintScaling"));
  EXPECT_EQ(*written.get("CenterWindow"), CosObject(true));
  // Bring the view in line with what was stored, the trimmed language and the capped zoom, so that
  // reading it back compares equal.
  view.lang = "de";
  view.magnification.percent = 6400;
  EXPECT_EQ(read_initial_view(doc), view);
  view.open_page = 7;
  EXPECT_EQ(set_initial_view(doc, view).error().describe(), "page 8 does not exist");

  CosDocument script = new_document(1);
  CosDictionary js;
  js.set("S", name("JavaScript"));
  set_entry(script, *script.root_id(), "OpenAction", CosObject(js));
  // The view can't express a script action, so writing back the view just read must leave
  // OpenAction in place.
  ASSERT_TRUE(set_initial_view(script, read_initial_view(script)).has_value());
  EXPECT_TRUE(catalog_of(script).contains("OpenAction"));
  CosDocument rootless = new_document(1);
  rootless.remove_trailer_entry("Root");
  EXPECT_EQ(read_initial_view(rootless), InitialView{});
  EXPECT_EQ(set_initial_view(rootless, InitialView{}).error().kind, OrganizeErrorKind::NoPageTree);
}

TEST(PageForm, CompensatesTheRotation) {
  struct Case {
    std::optional<CosObject> rotate;
    std::vector<double> matrix;
    double width, height;
  };
  // The matrix moves the turned box's corner to the origin. For 90 degrees a point x, y lands on y
  // - 20, 605 - x, so 10, 20 goes to 0, 595 and 605, 862 goes to 842, 0, and width and height
  // swap. 450 counts as 90, -90 as 270, and 90.5, not being a quarter turn, as no rotation.
  const Case cases[] = {
      {std::nullopt, {1, 0, 0, 1, -10, -20}, 595, 842},     {CosObject(90), {0, -1, 1, 0, -20, 605}, 842, 595},
      {CosObject(180), {-1, 0, 0, -1, 605, 862}, 595, 842}, {CosObject(-90), {0, 1, -1, 0, 862, -10}, 842, 595},
      {CosObject(450), {0, -1, 1, 0, -20, 605}, 842, 595},  {CosObject(90.5), {1, 0, 0, 1, -10, -20}, 595, 842},
  };
  for (const Case& c : cases) {
    CosDocument source = new_document(1);
    set_entry(source, page_id(source, 0), "MediaBox", box(10, 20, 605, 862));
    if (c.rotate) set_entry(source, page_id(source, 0), "Rotate", *c.rotate);
    CosDocument target = new_document(1);
    const auto form = import_page_as_form(target, source, 0);
    ASSERT_TRUE(form.has_value());
    EXPECT_DOUBLE_EQ(form->width, c.width);
    EXPECT_DOUBLE_EQ(form->height, c.height);
    const auto object = target.get_object(form->id.number);
    ASSERT_NE(object->as_stream(), nullptr);
    const CosArray& matrix = *object->as_stream()->dict.get("Matrix")->as_array();
    std::vector<double> got;
    for (const CosObject& v : matrix) got.push_back(*v.as_number());
    EXPECT_EQ(got, c.matrix);
  }
  CosDocument source = new_document(1);
  CosDocument target = new_document(1);
  EXPECT_EQ(import_page_as_form(target, source, 1).error().describe(), "page 2 does not exist");
}

}  // namespace
}  // namespace quirelet::organize::test
