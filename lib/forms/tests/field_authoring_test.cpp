// Building forms: fields of every kind added to pages, the form dictionary and default fonts
// they rely on, the checks made before anything changes, and fields taken out again.
#include "quirelet/forms/field_authoring.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "form_fixture.hpp"
#include "page_ink.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::forms {
namespace {

// One page, no interactive form.
cos::CosDocument blank_document() {
  // The builder numbers objects in the order they are added: catalog 1, page tree 2, page 3. The
  // references in the text and the helpers below that look up object 3 depend on this order.
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return test::load_bytes(builder.build("/Root 1 0 R"));
}

// Returns a copy, so a test can hold the state from before a change and compare it later. An
// object that is not a dictionary gives an empty one.
cos::CosDictionary dictionary_at(const cos::CosDocument& doc, cos::ObjectId id) {
  const cos::CosDictionary* dict = doc.get_object(id.number)->dictionary_of();
  return dict != nullptr ? *dict : cos::CosDictionary{};
}

// Follows /AcroForm only when it is a reference; a form written directly in the catalog gives an
// empty dictionary. A test that finds keys through this helper therefore also shows that the form
// is an object of its own.
cos::CosDictionary acroform(const cos::CosDocument& doc) {
  const cos::CosDictionary catalog = dictionary_at(doc, *doc.root_id());
  const cos::CosObject* ref = catalog.get("AcroForm");
  if (ref == nullptr || ref->as_reference() == nullptr) return {};
  return dictionary_at(doc, *ref->as_reference());
}

// Keeps the order of the entries, so comparing the result with a list checks the order of the keys
// as well as their presence.
std::vector<std::string> keys_of(const cos::CosDictionary& dict) {
  std::vector<std::string> keys;
  for (const auto& entry : dict.entries()) keys.push_back(entry.key);
  return keys;
}

// Counts on object 3, the page in the documents used here. The list is resolved first, so a direct
// array and a reference to one are counted alike; a page without /Annots counts 0.
std::size_t page_annot_count(const cos::CosDocument& doc) {
  const cos::CosDictionary page = dictionary_at(doc, {3, 0});
  const cos::CosObject* annots = page.get("Annots");
  if (annots == nullptr) return 0;
  const cos::ObjectRef resolved = doc.resolve(*annots);
  return resolved->as_array() != nullptr ? resolved->as_array()->size() : 0;
}

// Starting with no /AcroForm at all, one call has to create the form, link it from the catalog and
// fill in its fonts.
TEST(DefaultResources, FormWithoutOneGetsFieldsDefaultTextAndThreeFonts) {
  auto doc = blank_document();
  const auto id = ensure_default_resources(doc);
  ASSERT_TRUE(id.has_value());
  const cos::CosDictionary form = acroform(doc);
  EXPECT_EQ(keys_of(form), (std::vector<std::string>{"Fields", "DA", "DR"}));
  const cos::CosDictionary* fonts = form.get("DR")->as_dictionary()->get("Font")->as_dictionary();
  EXPECT_EQ(keys_of(*fonts), (std::vector<std::string>{"Helv", "TiRo", "Cour"}));
  EXPECT_EQ(*fonts->get("Cour")->as_dictionary()->get("BaseFont")->name(), "Courier");
  // A second call finds what the first made and adds nothing.
  EXPECT_EQ(ensure_default_resources(doc), id);
  // The copy in form was taken before the second call, so this compares the form before and after
  // it.
  EXPECT_EQ(acroform(doc), form);
}

TEST(DefaultResources, KeepsWhatTheFormAlreadyHas) {
  // A direct form dictionary is moved into an object of its own; its /DA and its Helv stay.
  testing::PdfBuilder builder;
  builder.add(
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DA (/Cour 9 Tf 0 0 1 rg) /DR << /Font << /Helv "
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >> >> >> >> >>");
  builder.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  auto doc = test::load_bytes(builder.build("/Root 1 0 R"));
  ASSERT_TRUE(ensure_default_resources(doc).has_value());
  // Nothing would be found here had the form stayed direct in the catalog, because acroform
  // follows references only.
  const cos::CosDictionary form = acroform(doc);
  EXPECT_EQ(cos::decode_text_string(*form.get("DA")->as_string()), "/Cour 9 Tf 0 0 1 rg");
  const cos::CosDictionary* fonts = form.get("DR")->as_dictionary()->get("Font")->as_dictionary();
  // Only the missing names are added, after the one already there. Helv is matched by its resource
  // name, so it keeps Times-Bold although the default font of that name would be another.
  EXPECT_EQ(keys_of(*fonts), (std::vector<std::string>{"Helv", "TiRo", "Cour"}));
  EXPECT_EQ(*fonts->get("Helv")->as_dictionary()->get("BaseFont")->name(), "Times-Bold");
}

struct KindCase {
  std::string label;
  NewFieldKind kind;
  std::string name;
  FieldKind field_kind;
  // The expected /Ff value, a sum of PDF field flags. For the editable dropdown it is 131072
  // (combo) + 262144 (edit) = 393216; for the radio button 32768 (radio) + 16384 (no toggle to
  // off) = 49152.
  std::uint32_t flags;
};

// Walks through the kinds with a single request shape, so what differs between the cases is the
// generated name, the kind read back and the flags. Dates read back as text fields and images as
// push buttons, because PDF has no field type for either.
TEST(AddField, EveryKindIsCreatedDrawnAndListed) {
  const KindCase cases[] = {
      {"text", NewFieldKind::Text{}, "Text1", FieldKind::Text, 0},
      {"multiline", NewFieldKind::Text{true}, "Text1", FieldKind::Text, 4096},
      {"date", NewFieldKind::Date{}, "Date1", FieldKind::Text, 0},
      {"check", NewFieldKind::CheckBox{}, "Check Box1", FieldKind::CheckBox, 0},
      {"radio", NewFieldKind::Radio{"Left", std::nullopt}, "Group1", FieldKind::Radio, 49152},
      {"combo", NewFieldKind::Dropdown{{"Apple", "Pear"}, true}, "Dropdown1", FieldKind::Combo, 393216},
      {"list", NewFieldKind::ListBox{{"Red", "Blue"}, false}, "List Box1", FieldKind::List, 0},
      {"button", NewFieldKind::Button{"Send"}, "Button1", FieldKind::PushButton, 65536},
      {"image", NewFieldKind::Image{}, "Image1", FieldKind::PushButton, 65536},
      {"signature", NewFieldKind::Signature{}, "Signature1", FieldKind::Signature, 0},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A new document for each case keeps the generated number at 1 and lets the counts below be
    // exactly one.
    auto doc = blank_document();
    // Corners given the wrong way round come out ordered.
    const auto added = add_field(doc, 0, {300, 720, 100, 700}, c.kind, std::nullopt);
    ASSERT_TRUE(added.has_value()) << added.error().describe();
    // The returned name is the one the field really got, which a caller needs when it passed none.
    EXPECT_EQ(*added, c.name);
    const auto fields = collect_fields(doc);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].name, c.name);
    EXPECT_EQ(fields[0].kind, c.field_kind);
    EXPECT_EQ(fields[0].flags, c.flags);
    ASSERT_EQ(fields[0].widgets.size(), 1u);
    const FieldWidget& widget = fields[0].widgets[0];
    EXPECT_EQ(widget.page, 0u);
    // The x pair and the y pair are ordered separately: 300 and 100 become 100 and 300, 720 and
    // 700 become 700 and 720.
    EXPECT_EQ(widget.rect, (std::array<double, 4>{100, 700, 300, 720}));
    // A new field has to be linked twice, from the page's annotations to be shown and from the
    // form's /Fields to be found, so both lists are counted.
    EXPECT_EQ(page_annot_count(doc), 1u);
    EXPECT_EQ(acroform(doc).get("Fields")->as_array()->size(), 1u);
    const cos::CosDictionary dict = dictionary_at(doc, widget.id);
    const cos::CosObject* ap = dict.get("AP");
    // The normal appearance must exist as soon as the field is added, before any value is set, and
    // for signature and image fields too.
    ASSERT_NE(ap, nullptr);
    EXPECT_NE(ap->as_dictionary()->get("N"), nullptr);
  }
}

// Checks the entries that a kind writes beyond the common ones, with explicit names so that each
// field can be looked up again.
TEST(AddField, KindEntriesAreWrittenAsFormsExpect) {
  auto doc = blank_document();
  ASSERT_TRUE(add_field(doc, 0, {10, 10, 110, 30}, NewFieldKind::Button{"OK"}, "go"));
  ASSERT_TRUE(add_field(doc, 0, {10, 40, 110, 60}, NewFieldKind::Image{}, "picture"));
  ASSERT_TRUE(add_field(doc, 0, {10, 70, 110, 90}, NewFieldKind::Date{}, "when"));
  // The pointers that find_field returns lead into this vector, so it has to stay alive and
  // unchanged while they are used.
  const auto fields = collect_fields(doc);
  const cos::CosDictionary button = dictionary_at(doc, test::find_field(fields, "go")->id);
  // /CA is the button's caption. The image button below has no caption, colours or border colour
  // of its own, just /TP, which places an icon relative to the caption.
  EXPECT_EQ(keys_of(*button.get("MK")->as_dictionary()), (std::vector<std::string>{"BC", "BG", "CA"}));
  const cos::CosDictionary image = dictionary_at(doc, test::find_field(fields, "picture")->id);
  EXPECT_EQ(keys_of(*image.get("MK")->as_dictionary()), (std::vector<std::string>{"TP"}));
  // An image field is a push button that needs an action to do something when pressed; the text
  // button above is not checked for one.
  EXPECT_NE(image.get("A"), nullptr);
  const FormField* date = test::find_field(fields, "when");
  // The date scripts are the ones the built-in date helpers recognise.
  ASSERT_TRUE(std::holds_alternative<DateFormat>(date->format));
  // The format is a variant, so the check above must come first: std::get throws when another
  // alternative is held.
  EXPECT_EQ(std::get<DateFormat>(date->format).picture, "mm/dd/yyyy");
}

// Each case must fail with its exact message and leave the saved document byte for byte the same,
// so the checks have to run before the first write.
TEST(AddField, RefusesBadRequestsBeforeChangingAnything) {
  // Comparisons with NaN are false, so a plain "width below minimum" check would let it pass, and
  // an infinite height is larger than any minimum. Both have to be refused explicitly.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    // Counted from zero, while the message counts from one: index 1 is reported as page 2.
    std::uint64_t page;
    // The case ending at 13.99 is 3.99 wide and is refused for its width alone, as its height of
    // 20 is ample.
    std::array<double, 4> rect;
    NewFieldKind kind;
    // Requested names are trimmed before they are compared, so " name " clashes with "name" and
    // the message shows the trimmed form.
    std::optional<std::string> name;
    std::string message;
  };
  const Case cases[] = {
      {1, {10, 10, 100, 30}, NewFieldKind::Text{}, std::nullopt, "page 2 does not exist"},
      {0, {10, 10, 13.99, 30}, NewFieldKind::Text{}, std::nullopt, "the field is too small"},
      {0, {10, 10, nan, 30}, NewFieldKind::Text{}, std::nullopt, "the field is too small"},
      {0,
       {10, 10, 100, std::numeric_limits<double>::infinity()},
       NewFieldKind::Text{},
       std::nullopt,
       "the field is too small"},
      {0, {10, 10, 100, 30}, NewFieldKind::Text{}, "a.b", "field names can't contain a period"},
      {0, {10, 10, 100, 30}, NewFieldKind::Text{}, " name ", "a field named \"name\" already exists"},
      {0, {10, 10, 100, 30}, NewFieldKind::CheckBox{}, "Text2", "a field named \"Text2\" already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Object 6, Text2, is only a parent: the field a reader collects is its kid, Text2.a. The bare
    // name Text2 still counts as taken, and for a check box as much as for a text field.
    auto doc =
        test::form_document("/Fields [5 0 R 6 0 R]", "[5 0 R 6 0 R]",
                            {test::text_field("name", "0 0 10 10"), "<< /T (Text2) /Kids [7 0 R] >>",
                             "<< /FT /Tx /T (a) /Parent 6 0 R /Type /Annot /Subtype /Widget /Rect [0 0 9 9] >>"});
    const auto before = test::save_bytes(doc);
    const auto added = add_field(doc, c.page, c.rect, c.kind, c.name);
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error().describe(), c.message);
    // Comparing the saved bytes also catches changes that a list of fields would not show, such as
    // default fonts added to the form before the request was refused.
    EXPECT_EQ(test::save_bytes(doc), before);
  }
}

// Text1 is taken by a field and Text2 by a parent that is no field of its own, so the first free
// generated name is Text3.
TEST(AddField, NamesSkipTakenOnesAndTrimSpaces) {
  auto doc = test::form_document("/Fields [5 0 R 6 0 R]", "[5 0 R]",
                                 {test::text_field("Text1", "0 0 10 10"), "<< /T (Text2) /Kids [7 0 R] >>",
                                  "<< /FT /Tx /T (a) /Parent 6 0 R /Type /Annot /Subtype /Widget /Rect [0 0 9 9] >>"});
  EXPECT_EQ(add_field(doc, 0, {10, 10, 100, 30}, NewFieldKind::Text{}, std::nullopt), "Text3");
  // A name of spaces alone counts as no name. Text3 was taken by the call before, which leaves
  // Text4.
  EXPECT_EQ(add_field(doc, 0, {10, 40, 100, 60}, NewFieldKind::Text{}, "   "), "Text4");
  EXPECT_EQ(add_field(doc, 0, {10, 70, 100, 90}, NewFieldKind::Text{}, "  Total "), "Total");
}

// The group given with a radio button decides which field it joins: the first button creates the
// field and later ones add a widget to it.
TEST(AddField, RadioButtonsOfOneGroupShareItsField) {
  auto doc = blank_document();
  EXPECT_EQ(add_field(doc, 0, {10, 10, 30, 30}, NewFieldKind::Radio{"Left", "side"}, std::nullopt), "side");
  // With a group given, the separate name has no effect, and the group's name is returned.
  EXPECT_EQ(add_field(doc, 0, {40, 10, 60, 30}, NewFieldKind::Radio{"Right", "side"}, "ignored"), "side");
  const auto fields = collect_fields(doc);
  ASSERT_EQ(fields.size(), 1u);
  ASSERT_EQ(fields[0].widgets.size(), 2u);
  // Widgets keep the order in which they were added, and each takes its export value as the name
  // of its on state.
  EXPECT_EQ(fields[0].widgets[0].on_state, "Left");
  EXPECT_EQ(fields[0].widgets[1].on_state, "Right");
  // Two buttons make two page annotations but one entry in /Fields, because the widgets hang below
  // the shared field.
  EXPECT_EQ(acroform(doc).get("Fields")->as_array()->size(), 1u);
  EXPECT_EQ(page_annot_count(doc), 2u);
  // The buttons can be chosen afterwards.
  NoScriptRunner runner;
  ASSERT_TRUE(set_field_value_by_name(doc, "side", FieldValue::Radio{"Right"}, runner));
  EXPECT_EQ(test::value_of(doc, "side"), "Right");

  // Off is the PDF name for the unselected state, so a button exporting it could not be told from
  // one that is not chosen. A value of spaces is refused just like an empty one.
  for (const std::string export_value : {"", "  ", "Off"}) {
    const auto refused = add_field(doc, 0, {70, 10, 90, 30}, NewFieldKind::Radio{export_value, "side"}, std::nullopt);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().describe(), "a radio button needs an export value other than Off");
  }
  // Spaces are not trimmed from an export value that has other characters: " Off" differs from
  // "Off" and is stored with its space.
  EXPECT_EQ(add_field(doc, 0, {70, 10, 90, 30}, NewFieldKind::Radio{" Off", "side"}, std::nullopt), "side");
  // Index 2 is the third widget, which also shows that the three refused requests left none
  // behind.
  EXPECT_EQ(collect_fields(doc)[0].widgets[2].on_state, " Off");
}

TEST(AddField, IndirectAnnotationListIsExtendedInPlace) {
  // Here object 5 is the annotation array itself, which the page names by reference, and the
  // existing field is object 6.
  auto doc = test::form_document("/Fields [6 0 R]", "5 0 R", {"[6 0 R]", test::text_field("old", "0 0 10 10")});
  ASSERT_TRUE(add_field(doc, 0, {10, 10, 100, 30}, NewFieldKind::Text{}, std::nullopt));
  const cos::CosDictionary page = dictionary_at(doc, {3, 0});
  // The page must still hold the reference. Writing a direct array into the page instead would
  // leave object 5 without the new widget.
  EXPECT_NE(page.get("Annots")->as_reference(), nullptr);
  EXPECT_EQ(doc.get_object(5)->as_array()->size(), 2u);
}

TEST(DeleteField, UnlinksWidgetsAndFieldOnly) {
  // The form lists object 5 twice and the page mixes references with an inline annotation, so
  // removal has to cope with duplicates and with entries that have no object number.
  auto doc = test::form_document(
      "/Fields [5 0 R 6 0 R 5 0 R]", "[5 0 R 7 0 R 8 0 R << /Subtype /Text >>]",
      {test::text_field("top", "0 0 10 10"), "<< /T (group) /Kids [7 0 R 8 0 R] >>",
       "<< /FT /Tx /T (a) /Parent 6 0 R /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /P 3 0 R >>",
       "<< /FT /Tx /T (b) /Parent 6 0 R /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /P 3 0 R >>"});
  ASSERT_TRUE(delete_field(doc, "group.a"));
  // A kid is found by its full name, group.a, and its reference leaves the parent's /Kids; the
  // sibling stays.
  EXPECT_EQ(*dictionary_at(doc, {6, 0}).get("Kids")->as_array(), (cos::CosArray{cos::CosObject(cos::ObjectId{8, 0})}));
  EXPECT_EQ(acroform(doc).get("Fields")->as_array()->size(), 3u);  // a kid leaves its parent only
  ASSERT_TRUE(delete_field(doc, "top"));
  // Both references to object 5 are gone, not just the first one found.
  EXPECT_EQ(*acroform(doc).get("Fields")->as_array(), (cos::CosArray{cos::CosObject(cos::ObjectId{6, 0})}));
  const auto fields = collect_fields(doc);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].name, "group.b");
  EXPECT_EQ(page_annot_count(doc), 2u);  // group.b's widget and the inline note stay
  // Deleting a name that is no longer there is an error, not a silent success.
  const auto again = delete_field(doc, "top");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().describe(), "there is no field named \"top\"");
  // Names are compared with case, so GROUP does not match group.
  EXPECT_FALSE(delete_field(doc, "GROUP.b").has_value());
}

// Undoes add_field for a plain field and for a radio group. The group is deleted by its own name,
// and its button has to leave the page with it.
TEST(DeleteField, AddedFieldsComeOutAgain) {
  auto doc = blank_document();
  ASSERT_TRUE(add_field(doc, 0, {10, 10, 100, 30}, NewFieldKind::Text{}, "one"));
  ASSERT_TRUE(add_field(doc, 0, {10, 40, 100, 60}, NewFieldKind::Radio{"A", "pick"}, std::nullopt));
  ASSERT_TRUE(delete_field(doc, "one"));
  ASSERT_TRUE(delete_field(doc, "pick"));
  EXPECT_TRUE(collect_fields(doc).empty());
  EXPECT_EQ(page_annot_count(doc), 0u);
}

// Frames are grey, so anything darker than the paper counts.
constexpr std::uint8_t kPaper = 200;

// Adds the fields to one page, fills most of them in and compares our picture with those of other
// renderers. The tools are optional, and each part that needs a missing one is passed over.
TEST(AuthoredFieldsRender, EveryKindShowsTheSameInEveryRenderer) {
  auto doc = blank_document();
  struct Placed {
    NewFieldKind kind;
    // Empty for the radio button, whose name comes from its group; it is turned into no name when
    // the field is added.
    std::string name;
    std::array<double, 4> rect;
  };
  const Placed placed[] = {
      {NewFieldKind::Text{}, "name", {50, 700, 300, 724}},
      {NewFieldKind::Text{true}, "notes", {50, 620, 300, 690}},
      {NewFieldKind::CheckBox{}, "agree", {50, 580, 70, 600}},
      {NewFieldKind::Radio{"Yes", "answer"}, "", {100, 580, 120, 600}},
      {NewFieldKind::Dropdown{{"Apple", "Banana"}, false}, "fruit", {50, 540, 300, 564}},
      {NewFieldKind::ListBox{{"Red", "Blue", "Green"}, false}, "colour", {50, 460, 300, 530}},
      {NewFieldKind::Button{"Send form"}, "send", {50, 410, 200, 440}},
      {NewFieldKind::Signature{}, "sign", {50, 340, 300, 400}},
  };
  for (const Placed& p : placed) {
    const auto added = add_field(doc, 0, p.rect, p.kind, p.name.empty() ? std::nullopt : std::optional(p.name));
    ASSERT_TRUE(added.has_value()) << added.error().describe();
  }
  // Values are set after all fields exist, so the appearances drawn below come from the filling
  // code and no longer only from add_field.
  NoScriptRunner runner;
  ASSERT_TRUE(set_field_value_by_name(doc, "name", FieldValue::Text{"Vellumor Forms"}, runner));
  ASSERT_TRUE(
      set_field_value_by_name(doc, "notes", FieldValue::Text{"Several words that wrap onto more lines"}, runner));
  ASSERT_TRUE(set_field_value_by_name(doc, "agree", FieldValue::Check{true}, runner));
  ASSERT_TRUE(set_field_value_by_name(doc, "answer", FieldValue::Radio{"Yes"}, runner));
  ASSERT_TRUE(set_field_value_by_name(doc, "fruit", FieldValue::Text{"Banana"}, runner));
  ASSERT_TRUE(set_field_value_by_name(doc, "colour", FieldValue::Choice{{"Blue"}}, runner));
  const auto saved = test::save_bytes(doc);

  // A structural check of the saved file, made before rendering so that a damaged file is reported
  // as such.
  if (testing::qpdf_available()) {
    const auto check = testing::run_qpdf("--check", saved, testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
  }
  const auto ours = annot::test::render_ours(saved);
  ASSERT_TRUE(ours.has_value());
  for (const Placed& p : placed)
    EXPECT_TRUE(test::has_ink(*ours, p.rect[0], p.rect[1], p.rect[2], p.rect[3], kPaper)) << p.name;
  for (const std::string tool : {"pdftoppm", "mutool"}) {
    const auto theirs = annot::test::render_with(tool, saved);
    // A renderer that gives no picture is skipped, so the test can pass without it.
    if (!theirs) continue;
    // The check box covers 20 x 20 of 612 x 792 points, less than 0.1 % of the page, so a
    // comparison of whole pages says little about it. The ink checks below look into each
    // rectangle for that reason.
    EXPECT_GE(annot::test::agreement(*ours, *theirs, 0, 0, ours->width, ours->height), 0.98) << tool;
    // mutool leaves a signature field that holds no signature undrawn.
    for (const Placed& p : placed) {
      if (tool == "mutool" && p.name == "sign") continue;
      EXPECT_TRUE(test::has_ink(*theirs, p.rect[0], p.rect[1], p.rect[2], p.rect[3], kPaper)) << tool << " " << p.name;
    }
  }

  // Leaves the whole test, so checks that do not need pdftotext belong above this line.
  if (!std::filesystem::exists("/usr/bin/pdftotext")) return;
  // The process number keeps test processes running at the same time from using one another's
  // file.
  const auto path = std::filesystem::temp_directory_path() / ("authored-" + std::to_string(::getpid()) + ".pdf");
  // The stream is a temporary that is closed at the end of this statement, so the file is complete
  // before pdftotext opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
  const auto text = testing::run_program({"/usr/bin/pdftotext", path.string(), "-"});
  std::filesystem::remove(path);
  // For the notes only the first two words are searched, because the text wraps and a line end may
  // split the full sentence.
  for (const std::string shown : {"Vellumor Forms", "Several words", "Banana", "Send form"})
    EXPECT_NE(text.output.find(shown), std::string::npos) << shown << "\n" << text.output;
}

}  // namespace
}  // namespace quirelet::forms
