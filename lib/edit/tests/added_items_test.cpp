// Text boxes and pictures added to pages: what their streams draw, what their records store and
// read back, which items are refused, and how replacing and deleting leave the rest alone.
#include "quirelet/edit/added_items.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "edit_fixture.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "text_fixture.hpp"

namespace quirelet::edit {
namespace {

using content::Rect;
using Text = AddedItemKind::Text;
using Image = AddedItemKind::Image;

// Objects: 1 catalog, 2 pages, 3 an image (40 x 20), 4 a form, 5 the page's own content, then
// `extra` (bodies, or streams when they start with "stream:"), then the page. `contents` and
// `resources` are written into the page as given.
cos::CosDocument page_with(const std::string& contents = "5 0 R", const std::string& page_extra = "",
                           const std::vector<std::string>& extra = {}) {
  // Object numbers follow the order of the add calls, so that order must match the list above.
  // Tests name objects 3, 4 and 5 directly, and new fixed objects would shift the numbers that
  // `extra` bodies use to refer to each other.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  // The page tree is written before the page, so the page's number is worked out ahead: with two
  // extra bodies they take 6 and 7 and the page is 8.
  const std::size_t page_number = 6 + extra.size();
  pdf.add("<< /Type /Pages /Kids [" + std::to_string(page_number) + " 0 R] /Count 1 >>");
  // 800 bytes are 40 x 20 samples of one 8-bit gray component, so the data fits the declared size.
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 40 /Height 20 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 std::string(800, '\x80'));
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");
  pdf.add_stream("", "0 0 1 rg 10 10 50 50 re f");
  for (const std::string& body : extra) {
    if (body.starts_with("stream:")) {
      // A stream body reads "stream:dictionary entries|data". The prefix is 7 characters long, and
      // everything after the first bar is data, so the entries themselves can't contain a bar.
      const std::size_t split = body.find('|');
      pdf.add_stream(body.substr(7, split - 7), body.substr(split + 1));
    } else {
      pdf.add(body);
    }
  }
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 << /Type /Font "
      "/Subtype /Type1 /BaseFont /Courier >> >> >> /Contents " +
      contents + " " + page_extra + " >>");
  return test::load(pdf.build("/Root 1 0 R"));
}

// The rectangle is given with its upper edge, 700, before its lower one, 650. Records store it the
// other way round, lower edge first, which is why tests look for the bottom at index 1 or in y0.
Text hello() {
  Text t;
  t.text = "Hello";
  t.rect = {100, 700, 300, 650};
  t.size = 12;
  t.color = {1, 0, 0};
  return t;
}

// The box is 200 x 100, the same 2:1 shape as the 40 x 20 image in object 3, so an uncropped
// picture is not distorted.
Image picture() {
  Image i;
  i.rect = {100, 100, 300, 200};
  i.image = {3, 0};
  return i;
}

// A stream that can't be decoded gives an empty string, so the comparison in the test fails and
// shows it.
std::string decoded(const cos::CosDocument& doc, cos::ObjectId id) {
  const auto bytes = doc.get_object(id.number)->as_stream()->decode(1 << 30);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Returns a clone, so that a dictionary taken before an edit can be compared with one taken after
// it.
cos::CosDictionary page_dict(const cos::CosDocument& doc) {
  return doc.get_object(test::page_id(doc, 0).number)->dictionary_of()->clone();
}

std::vector<double> numbers_of(const cos::CosDocument& doc, const cos::CosObject* value) {
  return read_number_list(doc, value);
}

// Reads the record from the stream's own dictionary without resolving a reference, so it works
// only while QZAdded is written there directly.
cos::CosDictionary properties(const cos::CosDocument& doc, cos::ObjectId stream) {
  return doc.get_object(stream.number)->dictionary_of()->get("QZAdded")->as_dictionary()->clone();
}

// The page's font and XObject entries after the edit, read through references.
cos::CosDictionary resource(const cos::CosDocument& doc, std::string_view category) {
  const cos::CosDictionary page = page_dict(doc);
  const cos::ObjectRef resources = doc.resolve(*page.get("Resources"));
  const cos::CosObject* entry = resources->dictionary_of()->get(category);
  // A missing category becomes an empty dictionary. Lookups in it then return null, which the
  // tests can check without a special case.
  return entry == nullptr ? cos::CosDictionary{} : doc.resolve(*entry)->dictionary_of()->clone();
}

// Pins the exact operators for one line at size 12. The baseline lies 0.95 of the size under the
// top, 700 - 11.4 = 688.6, and the line takes 1.2 times the size, so the stored bottom is 700 -
// 14.4 = 685.6 and not the 650 that was asked for.
TEST(AddedItems, TextBoxDrawsItsLinesAndStoresTheBoxTheyFill) {
  cos::CosDocument doc = page_with();
  const auto id = add_or_update_item(doc, 0, hello(), std::nullopt);
  ASSERT_TRUE(id.has_value()) << id.error().describe();
  EXPECT_EQ(decoded(doc, *id),
            "q 1 0 0 1 0 0 cm\nBT /QZFHelvetica 12 Tf 1 0 0 rg\n1 0 0 1 100 688.6 Tm 0 Tw (Hello) Tj\nET\nQ\n");
  const cos::CosDictionary p = properties(doc, *id);
  const auto rect = numbers_of(doc, p.get("Rect"));
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_DOUBLE_EQ(rect[1], 685.6);
  EXPECT_EQ(rect[0], 100);
  EXPECT_EQ(rect[3], 700);
  // The order of the keys is checked as well as their presence, so a record written in another
  // order fails here.
  std::vector<std::string> keys;
  for (const auto& entry : p.entries()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Kind", "Text", "Font", "Size", "Color", "Align", "Rect"}));
  const cos::CosDictionary fonts = resource(doc, "Font");
  ASSERT_NE(fonts.get("QZFHelvetica"), nullptr);
  EXPECT_EQ(fonts.get("QZFHelvetica")->as_dictionary()->get_name("Encoding"), "WinAnsiEncoding");
  EXPECT_NE(fonts.get("F1"), nullptr) << "the page's own fonts stay";
  EXPECT_EQ(test::layout(doc, 0), "W C W A");
}

// What a text box can draw: the window's hint under the box and the drawing itself ask the same
// question, so Arabic letters pass beside WinAnsi text.
TEST(AddedItems, FirstUndrawableCharacter) {
  // Tab and line feed pass, and so does the euro sign, which has a WinAnsi code. Arabic
  // presentation forms pass like plain letters, but U+061C, an invisible direction mark from the
  // Arabic block, is refused. When something is refused, the result is the character itself, so a
  // caller can name it.
  const std::pair<std::string, std::optional<char32_t>> cases[] = {
      {"", std::nullopt},       {"\u0645\u0631\u062d\u0628\u0627 Hello\tthere\nnext", std::nullopt},
      {"a\u061Cb", U'\u061C'},  {"\u20AC 5", std::nullopt},
      {"Hi \u0416", U'\u0416'}, {"\uFEFC\uFB50\u0870", std::nullopt},
  };
  for (const auto& [text, refused] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(first_undrawable_char(text), refused);
  }
}

TEST(AddedItems, RefusedItemsLeaveTheDocumentAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    AddedItemContent item;
    std::string message;
  };
  // Each case starts from an item that would be accepted and changes one thing, so the message can
  // only come from that change.
  const auto text = [](auto change) {
    Text t = hello();
    change(t);
    return AddedItemContent(t);
  };
  const auto image = [](auto change) {
    Image i = picture();
    change(i);
    return AddedItemContent(i);
  };
  const std::string font_size = "the font size must be between 1 and 500 points";
  // Sizes 0.5 and 501 sit just outside the allowed range. NaN needs its own case because
  // comparisons with it are false, so a test written as "below 1 or above 500" would let it
  // through. The carriage return case shows that only the line feed counts as a line break.
  // Objects 4 and 5 are both streams, a form and plain page content, so being a stream is not
  // enough to be an image.
  const std::vector<Case> cases = {
      {text([&](Text& t) { t.rect.x0 = nan; }), "invalid position"},
      {text([](Text& t) { t.size = 0.5; }), font_size},
      {text([](Text& t) { t.size = 501; }), font_size},
      {text([&](Text& t) { t.size = nan; }), font_size},
      {text([](Text& t) { t.text = "  \n \n"; }), "type some text first"},
      {text([](Text& t) { t.rect = {100, 700, 100.5, 650}; }), "the text box is too narrow"},
      {text([](Text& t) { t.text = "line\r\nnext"; }),
       "the standard fonts can't draw \"\r\" (U+000D); only Western European characters can be added as text for now"},
      // Beside Arabic letters every other character still needs a WinAnsi code.
      {text([](Text& t) { t.text = "\u0645 \u2713"; }),
       "the standard fonts can't draw \"\u2713\" (U+2713); only Western European characters can be added as text "
       "for now"},
      {text([](Text& t) { t.text = "\u4e2d"; }),
       "the standard fonts can't draw \"\u4e2d\" (U+4E2D); only Western European characters can be added as text "
       "for now"},
      {image([](Image& i) { i.rect = {100, 100, 100.9, 300}; }), "the image is too small"},
      {image([](Image& i) { i.image = {4, 0}; }), "not an image"},
      {image([](Image& i) { i.image = {5, 0}; }), "not an image"},
  };
  for (const Case& c : cases) {
    // Every case gets a fresh document, so a change left behind by one refusal can't hide in the
    // next comparison.
    cos::CosDocument doc = page_with();
    const cos::CosDictionary before = page_dict(doc);
    const auto added = add_added_item(doc, 0, c.item);
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error().describe(), c.message);
    // The page dictionary holds both Contents and Resources, so equality shows that no stream was
    // hooked in and no font or image name was added before the refusal.
    EXPECT_EQ(page_dict(doc), before);
  }
  cos::CosDocument doc = page_with();
  const auto missing = add_added_item(doc, 1, hello());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().describe(), "page 1 does not exist");
}

// The drawing operator needs components from 0 to 1, so 2 becomes 1 and -1 becomes 0 in the
// stream. The record keeps the raw values, and a reader gets back what the caller set.
TEST(AddedItems, ColourIsClampedWhenDrawnAndStoredAsGiven) {
  cos::CosDocument doc = page_with();
  Text t = hello();
  t.color = {2, -1, 0.5};
  const auto id = add_or_update_item(doc, 0, t, std::nullopt);
  ASSERT_TRUE(id.has_value());
  EXPECT_NE(decoded(doc, *id).find(" 1 0 0.5 rg\n"), std::string::npos);
  EXPECT_EQ(numbers_of(doc, properties(doc, *id).get("Color")), (std::vector<double>{2, -1, 0.5}));
}

TEST(AddedItems, AlignmentPlacesEachLine) {
  struct Case {
    TextAlign align;
    std::string text;
    std::vector<std::string> lines;  // the Tm and Tw of each line
  };
  // Helvetica 10 from the built-in table: "ab" is 11.12 wide, "ab ab" 24.84.
  const std::vector<Case> cases = {
      {TextAlign::Left, "ab", {"1 0 0 1 100 690.5 Tm 0 Tw"}},
      {TextAlign::Center, "ab", {"1 0 0 1 144.44 690.5 Tm 0 Tw"}},
      {TextAlign::Right, "ab", {"1 0 0 1 188.88 690.5 Tm 0 Tw"}},
      {TextAlign::Justify, "ab ab\nab ab", {"1 0 0 1 100 690.5 Tm 75.16 Tw", "1 0 0 1 100 678.5 Tm 0 Tw"}},
      {TextAlign::Justify, "abab\nab ab", {"1 0 0 1 100 690.5 Tm 0 Tw", "1 0 0 1 100 678.5 Tm 0 Tw"}},
  };
  for (const Case& c : cases) {
    cos::CosDocument doc = page_with();
    Text t;
    t.text = c.text;
    t.rect = {100, 700, 200, 600};
    t.size = 10;
    t.align = c.align;
    const auto id = add_or_update_item(doc, 0, t, std::nullopt);
    ASSERT_TRUE(id.has_value());
    const std::string drawn = decoded(doc, *id);
    for (const std::string& line : c.lines) EXPECT_NE(drawn.find(line), std::string::npos) << line << "\n" << drawn;
  }
}

// The encoding entry is left out only for Courier with plain ASCII. One accented letter brings it
// in, and Helvetica carries it even for ASCII. The resource name depends on the family alone, so
// both Courier cases look under the same key.
TEST(AddedItems, CourierNeedsNoEncodingForAsciiText) {
  struct Case {
    StandardFamily family;
    std::string text;
    bool encoding;
    std::string resource;
  };
  const std::vector<Case> cases = {
      {StandardFamily::Courier, "plain", false, "QZFCourier"},
      {StandardFamily::Courier, "caf\u00e9", true, "QZFCourier"},
      {StandardFamily::Helvetica, "plain", true, "QZFHelvetica"},
  };
  for (const Case& c : cases) {
    cos::CosDocument doc = page_with();
    Text t = hello();
    t.family = c.family;
    t.text = c.text;
    ASSERT_TRUE(add_added_item(doc, 0, t).has_value());
    const cos::CosDictionary fonts = resource(doc, "Font");
    const cos::CosObject* font = fonts.get(c.resource);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->as_dictionary()->contains("Encoding"), c.encoding) << c.text;
  }
}

// An image is drawn as a unit square, so the matrix alone sets its size, turn and place. For one
// quarter turn, "0 100 -200 0 300 100" sends the image's lower left corner to (300, 100), the
// lower right corner of the box, which is a counterclockwise turn. Mirroring makes the width
// negative and starts from the right edge, 300.
TEST(AddedItems, ImagesFillTheirBoxTurnedMirroredAndCropped) {
  struct Case {
    std::uint8_t turns;
    bool flip_h;
    std::array<double, 4> crop;
    std::string matrix;
  };
  // Crops are fractions of the image, with entries 0 and 2 acting across and 1 and 3 acting up and
  // down. Cropping 0.5 from both sides would leave nothing and divide by zero, so each side stops
  // at 0.45. That leaves 0.1 of the width, which must fill 200, so the whole image is drawn 200 /
  // 0.1 = 2000 wide from 100 - 0.45 * 2000 = -800. The height goes the same way: 1000 from -350.
  const std::vector<Case> cases = {
      {0, false, {0, 0, 0, 0}, "200 0 0 100 100 100"},
      {1, false, {0, 0, 0, 0}, "0 100 -200 0 300 100"},
      {0, true, {0, 0, 0, 0}, "-200 0 0 100 300 100"},
      {0, false, {0.5, 0.5, 0.5, 0.5}, "2000 0 0 1000 -800 -350"},
      {0, false, {0.45, 0, 0.45, 0}, "2000 0 0 100 -800 100"},
  };
  for (const Case& c : cases) {
    cos::CosDocument doc = page_with();
    Image i = picture();
    i.quarter_turns = c.turns;
    i.flip_h = c.flip_h;
    i.crop = c.crop;
    const auto id = add_or_update_item(doc, 0, i, std::nullopt);
    ASSERT_TRUE(id.has_value());
    // The clip is the item's box, not the image, and so hides what cropping pushes outside. The
    // resource name ends in the image's object number, here 3.
    EXPECT_EQ(decoded(doc, *id), "q 1 0 0 1 0 0 cm\n100 100 200 100 re W n " + c.matrix + " cm /QZImg3 Do\nQ\n");
    EXPECT_EQ(resource(doc, "XObject").get_reference("QZImg3"), (cos::ObjectId{3, 0}));
  }
}

// The caller gives coordinates as the page is seen, and the leading matrix turns them into page
// space. It maps (x, y) to (612 - y, x), so the displayed lower left corner is (612, 0), the lower
// right corner of the unturned page.
TEST(AddedItems, ARotatedPageDrawsInDisplaySpace) {
  cos::CosDocument doc = page_with("5 0 R", "/Rotate 90");
  const auto id = add_or_update_item(doc, 0, picture(), std::nullopt);
  ASSERT_TRUE(id.has_value());
  EXPECT_TRUE(decoded(doc, *id).starts_with("q 0 1 -1 0 612 0 cm\n")) << decoded(doc, *id);
}

// Goes through saved bytes and a fresh load, so values must survive in the file and not just in
// memory. Settings differ from their defaults where possible, since a value that is dropped would
// otherwise read back as correct.
TEST(AddedItems, RecordsRoundTrip) {
  cos::CosDocument doc = page_with();
  Text t = hello();
  t.text = "Gr\u00fc\u00dfe\nzwei";
  t.family = StandardFamily::Times;
  t.bold = true;
  t.italic = true;
  t.align = TextAlign::Right;
  t.size = 14;
  Image i = picture();
  i.quarter_turns = 3;
  i.flip_v = true;
  i.crop = {0.1, 0, 0.2, 0};
  // Adding returns the item's index on the page, counted from 0, and the same index is what
  // editing and deleting take.
  ASSERT_EQ(add_added_item(doc, 0, t), 0u);
  ASSERT_EQ(add_added_item(doc, 0, i), 1u);
  const auto saved = test::save(doc);
  const cos::CosDocument reread = test::load(std::string(saved.begin(), saved.end()));
  const auto items = read_added_items(reread);
  ASSERT_EQ(items.size(), 2u);
  const auto& text = std::get<Text>(items[0].kind);
  EXPECT_EQ(text.text, t.text);
  EXPECT_EQ(text.family, StandardFamily::Times);
  EXPECT_TRUE(text.bold && text.italic);
  EXPECT_EQ(text.align, TextAlign::Right);
  EXPECT_EQ(text.size, 14);
  EXPECT_EQ(text.color, t.color);
  // Two lines at size 14 take 2 * 16.8 = 33.6 points, so the bottom edge read back is 666.4.
  EXPECT_DOUBLE_EQ(text.rect.y0, 700 - 1.2 * 14 * 2);
  const auto& image = std::get<Image>(items[1].kind);
  EXPECT_EQ(image.rect, (Rect{100, 100, 300, 200}));
  EXPECT_EQ(image.quarter_turns, 3);
  EXPECT_FALSE(image.flip_h);
  EXPECT_TRUE(image.flip_v);
  EXPECT_EQ(image.crop, i.crop);
  EXPECT_EQ(image.image, (cos::ObjectId{3, 0}));
  // Family, bold and italic have no keys of their own in the record. They are folded into one font
  // name and taken apart again when read.
  EXPECT_EQ(properties(reread, items[0].stream_id).get_name("Font"), "Times-BoldItalic");
}

// Property dictionaries written by hand, each in a marked stream of its own after the page's content.
TEST(AddedItems, ReadingTakesWhatItFindsAndSkipsWhatIsNoItem) {
  // The closing bar leaves the data empty, so these items are recognised by their dictionaries
  // alone.
  const auto marked = [](const std::string& record) { return "stream:/QZMark /Added /QZAdded " + record + "|"; };
  // Records become objects 6 to 16 in this order. Moving one breaks the /Rect 16 0 R reference,
  // which points at the final array, and the expected stream number 15.
  const std::vector<std::string> records = {
      marked("<< /Kind /Image /Image 3 0 R /Rect [0 0 10 10] /Rotate -90 >>"),
      marked("<< /Kind /Image /Image 3 0 R /Rect [0 0 10 10] /Rotate 45 /FlipH false >>"),
      marked("<< /Kind /Image /Image 3 0 R /Rect [0 0 10 10] /Rotate 100 /Crop [1 2] >>"),
      marked("<< /Kind /Text /Rect [0 0 10 10] /Font /Courier-BoldOblique /Align 4 /Color [1 0] >>"),
      marked("<< /Kind /Text /Rect [0 0 10 10] /Font /Times-Italic /Align -1 /Color [1 /x 0 0.5] /Text (t) >>"),
      marked("<< /Kind /Text /Rect [0 0 10] >>"),
      marked("<< /Kind /Shape /Rect [0 0 10 10] >>"),
      marked("<< /Kind /Image /Image 3 /Rect [0 0 10 10] >>"),
      "stream:/QZMark /Stamp /QZAdded << /Kind /Text /Rect [0 0 1 1] >>|",
      marked("<< /Kind /Text /Rect 16 0 R /Size 3.5 /Align 2.0 >>"),
      "[1 2 3 4]",
  };
  std::string contents = "[5 0 R ";
  // Stops one short, because the last record is the rectangle array and not a content stream. The
  // direct dictionary added after the loop carries the mark but is not a reference to a stream, so
  // it must be passed over.
  for (std::size_t i = 0; i + 1 < records.size(); ++i) contents += std::to_string(6 + i) + " 0 R ";
  contents += "<< /QZMark /Added >> ]";
  const cos::CosDocument doc = page_with(contents, "", records);
  const auto items = read_added_items(doc);
  // Records 0 to 4 and 9 count. The others fall out for a rectangle of three numbers, an unknown
  // kind, an image that is no reference, and a mark other than Added.
  ASSERT_EQ(items.size(), 6u);
  // Rotation is read in quarter turns from 0 to 3: -90 wraps round to 3, 45 falls back to 0 and
  // 100 gives 1.
  EXPECT_EQ(std::get<Image>(items[0].kind).quarter_turns, 3);
  EXPECT_EQ(std::get<Image>(items[1].kind).quarter_turns, 0);
  EXPECT_FALSE(std::get<Image>(items[1].kind).flip_h);
  EXPECT_EQ(std::get<Image>(items[2].kind).quarter_turns, 1);
  // A crop needs four numbers. With two, the whole crop is dropped and not half of it used.
  EXPECT_EQ(std::get<Image>(items[2].kind).crop, (std::array<double, 4>{0, 0, 0, 0}));
  const auto& courier = std::get<Text>(items[3].kind);
  EXPECT_EQ(courier.family, StandardFamily::Courier);
  EXPECT_TRUE(courier.bold && courier.italic);
  // Alignments outside the known range, here 4 and -1, fall back to left, and a missing size reads
  // as 12.
  EXPECT_EQ(courier.align, TextAlign::Left);
  EXPECT_EQ(courier.size, 12);
  EXPECT_EQ(courier.color, (std::array<double, 3>{0, 0, 0}));
  const auto& times = std::get<Text>(items[4].kind);
  EXPECT_EQ(times.family, StandardFamily::Times);
  EXPECT_TRUE(times.italic && !times.bold);
  EXPECT_EQ(times.align, TextAlign::Left);
  // Entries that are not numbers are skipped before counting, so [1 /x 0 0.5] still yields three
  // components, while [1 0] is too short and gives black.
  EXPECT_EQ(times.color, (std::array<double, 3>{1, 0, 0.5}));
  EXPECT_EQ(times.text, "t");
  const auto& referenced = std::get<Text>(items[5].kind);
  EXPECT_EQ(referenced.rect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(referenced.size, 3.5);
  // The alignment was written as the real number 2.0 and is still accepted as the integer 2.
  EXPECT_EQ(referenced.align, TextAlign::Right);
  EXPECT_EQ(referenced.family, StandardFamily::Helvetica);
  EXPECT_EQ(items[5].stream_id.number, 15u);
  // Indexes count recognised items only, so item 5 is object 15 although other marked streams lie
  // between. Messages count from 1: page index 2 and item index 0 are reported as page 3 and item
  // 1.
  const auto found = find_added_item(doc, 0, 5);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->stream_id.number, 15u);
  const auto missing = find_added_item(doc, 2, 0);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().describe(), "page 3 has no added item 1");
}

TEST(AddedItems, ASingleContentReferenceCanBeAnItem) {
  cos::CosDocument doc = page_with("6 0 R", "", {"stream:/QZMark /Added /QZAdded << /Kind /Text /Rect [0 0 1 1] >>|"});
  ASSERT_EQ(read_added_items(doc).size(), 1u);
  ASSERT_TRUE(delete_added_item(doc, 0, 0).has_value());
  const cos::CosDictionary page = page_dict(doc);
  const cos::CosObject* contents = page.get("Contents");
  // Contents was a lone reference. After deleting it the key stays and holds an empty array.
  ASSERT_NE(contents->as_array(), nullptr);
  EXPECT_TRUE(contents->as_array()->empty());
}

TEST(AddedItems, EditingReplacesTheStreamInItsPlace) {
  cos::CosDocument doc = page_with();
  ASSERT_TRUE(add_added_item(doc, 0, hello()).has_value());
  ASSERT_TRUE(add_added_item(doc, 0, picture()).has_value());
  const auto before = read_added_items(doc);
  const std::string layout = test::layout(doc, 0);
  Text changed = hello();
  changed.text = "Changed";
  changed.family = StandardFamily::Courier;
  ASSERT_TRUE(edit_added_item(doc, 0, 0, changed).has_value());
  const auto after = read_added_items(doc);
  ASSERT_EQ(after.size(), 2u);
  // The edit writes into the same object, so the page's Contents needs no change and the drawing
  // order stays as it was.
  EXPECT_EQ(after[0].stream_id, before[0].stream_id);
  EXPECT_EQ(std::get<Text>(after[0].kind).text, "Changed");
  EXPECT_EQ(after[1].stream_id, before[1].stream_id);
  EXPECT_EQ(test::layout(doc, 0), layout);
  EXPECT_NE(resource(doc, "Font").get("QZFCourier"), nullptr);

  const cos::CosDictionary unchanged = page_dict(doc);
  // Changing the kind is refused before anything is written, as the unchanged page dictionary
  // shows.
  const auto refused = edit_added_item(doc, 0, 0, picture());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().describe(), "an item can't change between text and image");
  EXPECT_EQ(page_dict(doc), unchanged);
  EXPECT_EQ(edit_added_item(doc, 0, 2, changed).error().describe(), "page 1 has no added item 3");
}

TEST(AddedItems, DeletingTakesOnlyThatStreamOut) {
  cos::CosDocument doc = page_with();
  ASSERT_TRUE(add_added_item(doc, 0, hello()).has_value());
  ASSERT_TRUE(add_added_item(doc, 0, picture()).has_value());
  const auto before = read_added_items(doc);
  ASSERT_TRUE(delete_added_item(doc, 0, 0).has_value());
  const auto after = read_added_items(doc);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].stream_id, before[1].stream_id);
  // This is the layout a page has after a single addition, so the deleted item leaves no trace in
  // Contents.
  EXPECT_EQ(test::layout(doc, 0), "W C W A");
  EXPECT_NE(resource(doc, "Font").get("QZFHelvetica"), nullptr) << "resources stay";
  // Deleting takes away the page's reference to the stream, while the object itself can still be
  // fetched by its number.
  EXPECT_TRUE(doc.get_object(before[0].stream_id.number)->as_stream() != nullptr) << "the object stays";
}

TEST(AddedItems, ResourcesBehindAReferenceBecomeDirect) {
  // The page helper already writes a Resources entry, and this one comes after it. The test relies
  // on the later of the two being used, which finding F9 below confirms.
  cos::CosDocument doc = page_with("5 0 R", "/Resources 6 0 R", {"<< /Font << /F9 << /Type /Font >> >> >>"});
  ASSERT_TRUE(add_added_item(doc, 0, hello()).has_value());
  const cos::CosDictionary page = page_dict(doc);
  const cos::CosObject* resources = page.get("Resources");
  // The entry is looked at without resolving it, so a reference would give null here. The fonts
  // checked below must include F9, since making the resources direct has to carry over what was
  // there.
  ASSERT_NE(resources->as_dictionary(), nullptr);
  const cos::CosDictionary fonts = resource(doc, "Font");
  EXPECT_NE(fonts.get("F9"), nullptr);
  EXPECT_NE(fonts.get("QZFHelvetica"), nullptr);
}

TEST(AddedItems, WrappingKeepsWordsWholeAndSpacesBetweenThem) {
  struct Case {
    std::string text;
    double width;
    std::vector<std::string> lines;
  };
  // At size 12, "one two" is about 42 points wide and so splits at a width of 40. A word wider
  // than the box is kept whole and sticks out. Spaces at the start of a line are dropped, but
  // double spaces between words stay. A final line feed gives an empty last line.
  const std::vector<Case> cases = {
      {"", 100, {""}},
      {"word\n", 100, {"word", ""}},
      {"  word", 100, {"word"}},
      {"a  b", 100, {"a  b"}},
      {"averyveryverylongword", 10, {"averyveryverylongword"}},
      {"one two three", 40, {"one", "two", "three"}},
  };
  for (const Case& c : cases) {
    Text t;
    t.text = c.text;
    t.size = 12;
    t.rect = {0, 0, c.width, 10};
    EXPECT_EQ(wrapped_line_texts(t), c.lines) << c.text;
  }
}

// The box is only 10 points high, but four lines need 4 * 14.4 = 57.6. Nothing is cut off: the
// last baseline is 700 - 11.4 - 3 * 14.4 = 645.4, and the stored bottom becomes 642.4.
TEST(AddedItems, ALongTextRunsBelowItsBoxAndTheStoredRectGrows) {
  cos::CosDocument doc = page_with();
  Text t = hello();
  t.text = "a\nb\nc\nd";
  t.rect = {100, 700, 300, 690};
  const auto id = add_or_update_item(doc, 0, t, std::nullopt);
  ASSERT_TRUE(id.has_value());
  EXPECT_NE(decoded(doc, *id).find("1 0 0 1 100 645.4 Tm 0 Tw (d) Tj"), std::string::npos);
  EXPECT_DOUBLE_EQ(numbers_of(doc, properties(doc, *id).get("Rect"))[1], 700 - 1.2 * 12 * 4);
}

// The other tests read back through this library. This one hands the saved file to a separate
// program, so the text must also be reachable through the ordinary page contents and fonts.
TEST(AddedItems, SavedTextAndImageAreFoundByOutsideTools) {
  cos::CosDocument doc = page_with();
  ASSERT_TRUE(add_added_item(doc, 0, hello()).has_value());
  ASSERT_TRUE(add_added_item(doc, 0, picture()).has_value());
  const std::string text = test::pdftotext(test::save(doc));
  EXPECT_NE(text.find("Hello"), std::string::npos) << text;
}

}  // namespace
}  // namespace quirelet::edit
