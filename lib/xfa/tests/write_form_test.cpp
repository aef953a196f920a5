// A whole writing run over documents of every shape: catalogs, page trees, interactive forms
// and their fonts, radio groups across pages, and pictures shared across runs.
#include <gtest/gtest.h>

#include "quirelet/xfa/pdf_writer.hpp"
#include "xfa_images.hpp"
#include "xfa_writer_fixture.hpp"

namespace quirelet::xfa {
namespace {

using testing::deref;
using testing::dict_of;

// Keeps the order in which the dictionary lists its entries, so comparing the result with a vector
// checks order as well as membership.
std::vector<std::string> keys_of(const cos::CosDictionary& dict) {
  std::vector<std::string> out;
  for (const auto& entry : dict.entries()) out.push_back(entry.key);
  return out;
}

// 612 by 792 units is US Letter at 72 units to the inch (8.5 x 72 and 11 x 72).
LaidOutPage page_with(std::vector<PlacedItem> items) {
  return LaidOutPage{std::move(items), 612, 792};
}

// The group name "size" is the same for each button, and that is what lets buttons on different
// pages join one field. The path carries the button's own step last: "s" gives
// form1[0].size[0].s[0], while the group's path is the part before that step. A value is set only
// on the chosen button, and it equals the button's own name.
PlacedWidget radio(const std::string& name, bool on) {
  PlacedWidget widget = testing::text_widget(name, 10, 10, 12, 12);
  widget.som = "form1[0].size[0]." + name + "[0]";
  widget.kind = WidgetKind::Radio{"size", name};
  if (on) widget.value = name;
  return widget;
}

// Both failures come back as errors with their exact text, so a change of wording in the writer
// shows up here.
TEST(XfaWritePdf, CatalogFailures) {
  cos::CosDocument no_root = testing::host_document();
  no_root.remove_trailer_entry("Root");
  EXPECT_EQ(XfaWritePdf(no_root, {}).error().fmt(), "the XFA template could not be read: the document has no catalog");
  cos::CosDocument integer_root = testing::host_document();
  // The integer is stored as an object of its own, so Root is present and resolves. The run then
  // fails on the type of what it finds, not on a missing entry.
  const std::uint32_t number = integer_root.add_object(cos::CosObject(7));
  integer_root.set_trailer_entry("Root", cos::CosObject(cos::ObjectId{number, 0}));
  EXPECT_EQ(XfaWritePdf(integer_root, {}).error().fmt(),
            "the XFA template could not be read: the catalog is not a dictionary");
}

// Only the first page holds a widget, so the page count (2) and the field count (1) differ and
// cannot be mistaken for each other.
TEST(XfaWritePdf, PageTreeFormFontsAndRecord) {
  cos::CosDocument document = testing::host_document();
  const std::vector<LaidOutPage> pages{page_with({PlacedItem::Widget{testing::text_widget("a", 1, 1, 5, 5)}}),
                                       page_with({testing::text_item("two", 5, 5)})};
  auto summary = XfaWritePdf(document, pages);
  ASSERT_TRUE(summary) << summary.error().fmt();
  EXPECT_EQ(summary->pages, 2u);
  EXPECT_EQ(summary->fields, 1u);
  const cos::CosDictionary& catalog = dict_of(testing::catalog_of(document));
  const cos::CosDictionary& node = dict_of(deref(document, catalog.get("Pages")));
  EXPECT_EQ(node.get_name("Type"), "Pages");
  EXPECT_EQ(node.get_integer("Count"), 2);
  // The node is the root of the page tree, and a root has no parent.
  EXPECT_FALSE(node.contains("Parent"));
  ASSERT_EQ(node.get("Kids")->as_array()->size(), 2u);
  const cos::CosDictionary& form = dict_of(testing::acroform_of(document));
  EXPECT_EQ(form.get("DA")->as_string()->view(), "/Helv 0 Tf 0 g");
  const cos::CosDictionary& fonts = *form.get("DR")->as_dictionary()->get("Font")->as_dictionary();
  // Twelve text faces in three families of four, then ZaDb, in this exact order.
  EXPECT_EQ(keys_of(fonts), (std::vector<std::string>{"Helv", "HeBo", "HeOb", "HeBO", "Cour", "CoBo", "CoOb", "CoBO",
                                                      "TiRo", "TiBo", "TiIt", "TiBI", "ZaDb"}));
  EXPECT_FALSE(fonts.get("ZaDb")->as_dictionary()->contains("Encoding"));
  const cos::CosDictionary& record = *form.get("QZXfaLayout")->as_dictionary();
  EXPECT_EQ(keys_of(record), (std::vector<std::string>{"Pages", "Fields", "Warnings"}));
  EXPECT_TRUE(record.get("Warnings")->as_array()->empty());
  EXPECT_EQ(form.get("Fields")->as_array()->size(), 1u);
}

// Objects are numbered from 1 in the order they are added, which is what the references 1 0 R, 2 0
// R and 3 0 R rely on. Fields is itself a reference to an array, so the writer has to follow it to
// keep the old entry.
TEST(XfaWritePdf, KeepsWhatTheFormAlreadyHas) {
  quirelet::testing::PdfBuilder builder;
  builder.add("[9 0 R]");
  builder.add("<< /Fields 1 0 R /DA (/Cour 9 Tf) /DR << /Font << /Helv << /Custom true >> >> >> >>");
  builder.add("<< /Type /Catalog /AcroForm 2 0 R >>");
  cos::CosDocument document = testing::load(builder.build("/Root 3 0 R"));
  ASSERT_TRUE(XfaWritePdf(
      document, std::vector<LaidOutPage>{page_with({PlacedItem::Widget{testing::text_widget("a", 1, 1, 5, 5)}})}));
  const cos::CosDictionary& catalog = dict_of(testing::catalog_of(document));
  // The catalog had no page tree: it gets one and is stored, its form still held by reference.
  EXPECT_TRUE(catalog.get_reference("Pages"));
  // The form keeps its object number, so other references to object 2 would still reach it.
  EXPECT_EQ(catalog.get_reference("AcroForm"), (cos::ObjectId{2, 0}));
  const cos::CosDictionary& form = dict_of(testing::acroform_of(document));
  EXPECT_EQ(form.get("DA")->as_string()->view(), "/Cour 9 Tf");
  const cos::CosArray& fields = *form.get("Fields")->as_array();
  // The old entry stays first and the new widget's field follows it: 1 + 1 = 2.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].as_reference()->number, 9u);
  const cos::CosDictionary& fonts = *form.get("DR")->as_dictionary()->get("Font")->as_dictionary();
  // The form brought one font, Helv, and the twelve missing ones are added beside it. The Custom
  // key checked next shows that the existing Helv was not replaced.
  EXPECT_EQ(fonts.size(), 13u);
  EXPECT_TRUE(fonts.get("Helv")->as_dictionary()->contains("Custom"));
}

// An empty page list is valid input: it leaves a page tree with no kids and a zero count. The old
// node's Parent entry must not survive in the result.
TEST(XfaWritePdf, EmptyPageListAndDirectForm) {
  quirelet::testing::PdfBuilder builder;
  builder.add("<< /Type /Pages /Kids [] /Count 0 /Parent 5 0 R >>");
  builder.add("<< /Type /Catalog /Pages 1 0 R /AcroForm << /Fields [] >> >>");
  cos::CosDocument document = testing::load(builder.build("/Root 2 0 R"));
  auto summary = XfaWritePdf(document, {});
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->pages, 0u);
  const cos::CosDictionary& catalog = dict_of(testing::catalog_of(document));
  const cos::CosDictionary& node = dict_of(deref(document, catalog.get("Pages")));
  EXPECT_TRUE(node.get("Kids")->as_array()->empty());
  EXPECT_EQ(node.get_integer("Count"), 0);
  EXPECT_FALSE(node.contains("Parent"));
  // The entry is read without following a reference, so this holds only while the form still sits
  // directly inside the catalog.
  ASSERT_NE(catalog.get("AcroForm")->as_dictionary(), nullptr);
  EXPECT_TRUE(catalog.get("AcroForm")->as_dictionary()->contains("QZXfaLayout"));
}

TEST(XfaWritePdf, RadioGroupsCollectKidsAcrossPages) {
  // The number is the index of the chosen button over both pages: 1 picks "m", the second on the
  // first page, and -1 matches none, so the group is off.
  for (const int on : {1, -1}) {
    cos::CosDocument document = testing::host_document();
    const std::vector<LaidOutPage> pages{
        page_with({PlacedItem::Widget{radio("s", on == 0)}, PlacedItem::Widget{radio("m", on == 1)}}),
        page_with({PlacedItem::Widget{radio("l", on == 2)}})};
    auto summary = XfaWritePdf(document, pages);
    ASSERT_TRUE(summary);
    // Three widgets on two pages count as one field, because the group's parent is the field and
    // the buttons are its kids.
    EXPECT_EQ(summary->fields, 1u);
    const cos::CosArray& fields = *dict_of(testing::acroform_of(document)).get("Fields")->as_array();
    ASSERT_EQ(fields.size(), 1u);
    const cos::CosDictionary& parent = dict_of(document.resolve(fields[0]));
    // 49152 is 32768 + 16384, the PDF field flags Radio and NoToggleToOff.
    EXPECT_EQ(parent.get_integer("Ff"), 49152);
    EXPECT_EQ(cos::decode_text_string(*parent.get("QZSom")->as_string()), "form1[0].size[0]");
    EXPECT_EQ(parent.get_name("V"), on == 1 ? "m" : "Off");
    const cos::CosArray& kids = *parent.get("Kids")->as_array();
    ASSERT_EQ(kids.size(), 3u);
    const char* states[] = {"Off", on == 1 ? "m" : "Off", "Off"};
    for (std::size_t i = 0; i < 3; ++i) {
      const cos::CosDictionary& kid = dict_of(document.resolve(kids[i]));
      // The appearance state of each kid has to agree with the parent's V: with "m" chosen the
      // kids read Off, m, Off.
      EXPECT_EQ(kid.get_name("AS"), states[i]);
      EXPECT_FALSE(kid.contains("DA"));
      // A kid without a T is a widget of its parent and not a separate field with its own name.
      EXPECT_FALSE(kid.contains("T"));
      EXPECT_EQ(kid.get_reference("Parent"), *fields[0].as_reference());
    }
  }
}

// Looks through the document's objects and not through the pages, so a picture that no page uses
// any more is still counted.
std::size_t image_xobjects(const cos::CosDocument& document) {
  std::size_t count = 0;
  for (const std::uint32_t number : document.object_numbers()) {
    const cos::ObjectRef object = document.get_object(number);
    if (object && object->as_stream() != nullptr && object->as_stream()->dict.get_name("Subtype") == "Image") ++count;
  }
  return count;
}

// Sharing is checked twice: between two pages of one run, and between two runs over the same
// document. Either way a single stored picture is expected.
TEST(XfaWritePdf, PicturesAreSharedWithAnEarlierRun) {
  cos::CosDocument document = testing::host_document();
  const std::vector<std::uint8_t> png = testing::png_file(1, 1, 1, {7});
  const PlacedItem::Image image{"", base::SharedBytes(png), 0, 0, 10, 10};
  const std::vector<LaidOutPage> pages{page_with({image}), page_with({image})};
  ASSERT_TRUE(XfaWritePdf(document, pages));
  EXPECT_EQ(image_xobjects(document), 1u);
  ASSERT_TRUE(XfaWritePdf(document, pages));
  EXPECT_EQ(image_xobjects(document), 1u);

  // A damaged mark is not trusted: the next run stores the picture again.
  for (const std::uint32_t number : document.object_numbers()) {
    const cos::ObjectRef object = document.get_object(number);
    if (!object || object->as_stream() == nullptr || object->as_stream()->dict.get_name("Subtype") != "Image") continue;
    cos::CosObject copy = object->clone();
    std::string mark = std::string(copy.as_stream()->dict.get("QZXfaSHA256")->as_string()->view());
    // Dropping the first character leaves a mark that is one short and can no longer equal the
    // full one.
    copy.as_stream()->dict.set("QZXfaSHA256", cos::CosObject::new_string(mark.substr(1)));
    // Storing the copy under the same number replaces the picture, so there is still just one
    // before the third run.
    document.set_object({number, 0}, std::move(copy));
  }
  ASSERT_TRUE(XfaWritePdf(document, pages));
  // The picture with the damaged mark remains and a fresh one joins it: 1 + 1 = 2.
  EXPECT_EQ(image_xobjects(document), 2u);
}

}  // namespace
}  // namespace quirelet::xfa
