// Form-field edits through the session: filling each kind of field is one undo step, the saved
// file holds the values for qpdf and for a fresh reading, reset and tab order reach the forms
// library, and property edits, copies onto pages and button pictures are one step each.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/field_detection.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

// One page with a text field "Name" (default "Ann"), a check box "Agree" and a two-button radio
// group "Size"; "Locked" is read-only. Objects: 1 catalog, 2 pages, 3 page, 4 AcroForm, 5 on.
base::SharedBytes small_form() {
  quirelet::testing::PdfBuilder pdf;
  // Object 10 is the empty drawing added tenth, below. Every state of every button shares it,
  // since the tests look at values and not at looks.
  const std::string on_off = "/AP << /N << /Yes 10 0 R /Off 10 0 R >> >>";
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 8 0 R 9 0 R 11 0 R] >>");
  // The radio group is listed as object 7 alone. Its two buttons, 8 and 9, are reached through
  // /Kids, so the form has four fields but the page has five widgets.
  pdf.add("<< /Fields [5 0 R 6 0 R 7 0 R 11 0 R] /DA (/Helv 0 Tf 0 g) /NeedAppearances false >>");
  pdf.add(
      "<< /FT /Tx /T (Name) /V (Ann) /DV (Ann) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  // The name of the state that isn't /Off is the value a checked box takes, which is why the tests
  // expect "Yes" for this field. It has no /DV, so clearing the form turns it off.
  pdf.add("<< /FT /Btn /T (Agree) /V /Off /AS /Off /Type /Annot /Subtype /Widget /Rect [72 660 90 678] /P 3 0 R " +
          on_off + " >>");
  // The flags 49152 are 32768, which makes the buttons a radio group, plus 16384, which keeps a
  // chosen button from being switched off by a click. The choices are "S" and "L", the state names
  // of the two kids.
  pdf.add("<< /FT /Btn /Ff 49152 /T (Size) /V /Off /Kids [8 0 R 9 0 R] >>");
  pdf.add(
      "<< /Parent 7 0 R /AS /Off /Type /Annot /Subtype /Widget /Rect [72 620 90 638] /P 3 0 R "
      "/AP << /N << /S 10 0 R /Off 10 0 R >> >> >>");
  pdf.add(
      "<< /Parent 7 0 R /AS /Off /Type /Annot /Subtype /Widget /Rect [100 620 118 638] /P 3 0 R "
      "/AP << /N << /L 10 0 R /Off 10 0 R >> >> >>");
  pdf.add("<< /Type /XObject /Subtype /Form /BBox [0 0 18 18] /Length 0 >>\nstream\n\nendstream");
  pdf.add("<< /FT /Tx /T (Locked) /Ff 1 /V (fixed) /Type /Annot /Subtype /Widget /Rect [72 580 272 600] /P 3 0 R >>");
  const std::string file = pdf.build("/Root 1 0 R");
  return base::SharedBytes(quirelet::testing::byte_vector(file));
}

// A 4 by 2 pixel red picture as a PNG file.
base::SharedBytes png_bytes() {
  std::vector<std::uint8_t> pixels;
  // Eight pixels of four bytes each, red with full opacity, make the 32 bytes that a 4 by 2
  // picture needs.
  for (int i = 0; i < 8; ++i) pixels.insert(pixels.end(), {255, 0, 0, 255});
  return base::SharedBytes(encode_page_png(4, 2, pixels).value());
}

// Sets the rotation alone. Properties that are left unset ask for no change, so a test can alter
// one thing and expect the rest to stay.
forms::FieldProperties turned(std::int64_t angle) {
  forms::FieldProperties props;
  props.rotation = angle;
  return props;
}

// The widget is an index from 0 within the field, while error messages count from 1. The rectangle
// is left, bottom, right, top in page points.
forms::FieldProperties placed(std::uint64_t widget, std::array<double, 4> rect) {
  forms::FieldProperties props;
  props.widget = widget;
  props.rect = rect;
  return props;
}

forms::FieldProperties renamed(std::string name) {
  forms::FieldProperties props;
  props.name = std::move(name);
  return props;
}

// Like the other tests' fixture, this sets the clock before opening. The fixed time matters here
// because one test compares two separately made saves byte by byte.
struct Fixture {
  Engine engine;
  std::uint64_t id = 0;

  explicit Fixture(const base::SharedBytes& bytes) {
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("form.pdf", bytes, std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  DocumentSession& session() { return *engine.find(id); }
};

// The first value of `name` in `document`, "<none>" when it has none or is missing.
std::string value_of(const cos::CosDocument& document, const std::string& name) {
  for (const forms::FormField& field : forms::collect_fields(document)) {
    if (field.name == name) return field.values.empty() ? std::string() : field.values.front();
  }
  return "<none>";
}

// The saved bytes of the session, checked by qpdf and read back.
cos::CosDocument saved_and_reopened(Engine& engine, std::uint64_t id) {
  const base::SharedBytes saved = engine.document_bytes(id).value();
  // The outside check is left out where qpdf isn't installed, so that these tests still run there.
  // Reading the file back below is done in either case.
  if (quirelet::testing::qpdf_available()) {
    const auto checked = quirelet::testing::run_qpdf("--check", saved.span(), quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(checked.exit_code, 0) << checked.messages;
  }
  // Loads the bytes directly, without an engine, so nothing the session holds in memory can stand
  // in for what was saved.
  auto reopened = cos::load_document(saved, std::nullopt, cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(reopened);
  // A failed load has already been recorded by the EXPECT. An empty document is returned so that
  // the caller has something to read, and its own checks then fail in the ordinary way.
  return reopened ? std::move(*reopened) : cos::CosDocument::create();
}

TEST(SessionForms, FillingEveryKindIsOneStepEachThatSavesAndUndoes) {
  Fixture f(small_form());
  const base::SharedBytes opened = f.session().file_bytes;
  // The fields take different value types: text, a check mark, and the name of the chosen state
  // for the radio group. "L" is the second button's state.
  const std::vector<Op> fills{Op::FillField{"Name", forms::FieldValue::Text{"Bea Lund"}},
                              Op::FillField{"Agree", forms::FieldValue::Check{true}},
                              Op::FillField{"Size", forms::FieldValue::Radio{"L"}}};
  for (const Op& fill : fills) {
    const auto applied = apply_session_edit(f.engine, f.id, fill);
    ASSERT_TRUE(applied) << applied.error().describe();
  }
  ASSERT_EQ(f.session().undo.size(), 3u);
  EXPECT_EQ(f.session().undo.back().label, "Fill in Size");

  const cos::CosDocument reopened = saved_and_reopened(f.engine, f.id);
  EXPECT_EQ(value_of(reopened, "Name"), "Bea Lund");
  EXPECT_EQ(value_of(reopened, "Agree"), "Yes");
  EXPECT_EQ(value_of(reopened, "Size"), "L");

  EXPECT_EQ(f.engine.undo(f.id).value(), "Fill in Size");
  // The group was off before the fill, so undo gives an empty value. The check box filled one step
  // earlier must keep its "Yes".
  EXPECT_EQ(value_of(*f.session().document, "Size"), "");
  EXPECT_EQ(value_of(*f.session().document, "Agree"), "Yes");
  EXPECT_EQ(f.engine.redo(f.id).value(), "Fill in Size");
  EXPECT_EQ(value_of(saved_and_reopened(f.engine, f.id), "Size"), "L");

  // The redo above brought the third step back, so three undos are needed to reach the opened
  // file. The bytes are then the opened block itself, not a new file with equal contents.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_TRUE(f.engine.document_bytes(f.id).value().same_block(opened));
}

TEST(SessionForms, RefusedFillsLeaveNoStep) {
  Fixture f(small_form());
  struct Case {
    Op operation;
    std::string text;
  };
  // Some cases turn on one detail. AddField{} has an empty rectangle, so it is too small.
  // DeleteField{"name"} fails because names are case-sensitive. Name isn't a button, yet with no
  // picture bytes the message is about the image format, so the picture is judged before the
  // field. Duplicating onto page 0 adds nothing, and page 1 doesn't exist. placed(2) asks for a
  // third widget, but Size has two.
  for (const Case& c :
       {Case{Op::FillField{"Missing", forms::FieldValue::Text{"x"}}, "there is no field named \"Missing\""},
        Case{Op::FillField{"Locked", forms::FieldValue::Text{"x"}}, "\"Locked\" is read-only"},
        Case{Op::ClearForm{std::vector<std::string>{"Nope"}}, "there is no field named \"Nope\""},
        Case{Op::SetTabOrder{{0}, 7}, "there is no tab order 7"}, Case{Op::AddField{}, "the field is too small"},
        Case{Op::AddField{std::string("Name"), forms::NewFieldKind::CheckBox{}, 0, {10, 10, 40, 40}},
             "a field named \"Name\" already exists"},
        Case{Op::DeleteField{"name"}, "there is no field named \"name\""},
        Case{Op::SetButtonImage{"Name", png_bytes()}, "Name is not a button or image field"},
        Case{Op::SetButtonImage{"Name", {}}, "use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image"},
        Case{Op::DuplicateField{"Name", {0}}, "Name is already on those pages"},
        Case{Op::DuplicateField{"Name", {1}}, "page 2 does not exist"},
        Case{Op::SetFieldProperties{"Name", turned(45)}, "rotation must be 0, 90, 180 or 270 degrees"},
        Case{Op::SetFieldProperties{"Locked", renamed("Name")}, "a field named \"Name\" already exists"},
        Case{Op::SetFieldProperties{"Size", placed(2, {0, 0, 50, 50})}, "Size has no widget 3"}}) {
    SCOPED_TRACE(c.text);
    const auto failed = apply_session_edit(f.engine, f.id, c.operation);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().describe(), c.text);
  }
  // Checked after all the cases, which share one session, so a single refused fill that left a
  // step would show here.
  EXPECT_TRUE(f.session().undo.empty());
  EXPECT_EQ(value_of(*f.session().document, "Locked"), "fixed");
}

TEST(SessionForms, FieldsAreAddedAndDeletedOneStepEach) {
  Fixture f(small_form());
  const auto opened = f.engine.document_bytes(f.id).value();
  // No name is given, so the library picks one, "Text1". The rectangle is to the right of the
  // existing fields on the first page.
  ASSERT_TRUE(apply_session_edit(
      f.engine, f.id, Op::AddField{std::nullopt, forms::NewFieldKind::Text{false}, 0, {300, 700, 500, 720}}));
  EXPECT_EQ(f.session().undo.back().label, "Add field");
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::DeleteField{"Agree"}));
  EXPECT_EQ(f.session().undo.back().label, "Delete field");
  ASSERT_EQ(f.session().undo.size(), 2u);

  const cos::CosDocument reopened = saved_and_reopened(f.engine, f.id);
  std::vector<std::string> names;
  for (const auto& field : forms::collect_fields(reopened)) names.push_back(field.name);
  // The new field comes last and the deleted one leaves no gap. The radio group appears once,
  // since its two buttons are widgets of one field.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Size", "Locked", "Text1"}));
  ASSERT_TRUE(f.engine.undo(f.id));
  // Undo takes the steps back in reverse. The deletion goes first, giving the four original fields
  // plus the new one, and then the addition, giving four.
  EXPECT_EQ(forms::collect_fields(*f.session().document).size(), 5u);
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(forms::collect_fields(*f.session().document).size(), 4u);
  EXPECT_TRUE(f.engine.document_bytes(f.id).value().same_block(opened));
}

// The result points into the vector passed in, so that vector must outlive it. Callers that go on
// to use the field keep the list in a variable; one that passes a temporary may only compare the
// result with null.
const forms::FormField* field_named(const std::vector<forms::FormField>& fields, std::string_view name) {
  for (const auto& field : fields)
    if (field.name == name) return &field;
  return nullptr;
}

TEST(SessionForms, PropertyEditsAreOneStepEachAndUndo) {
  Fixture f(small_form());
  const base::SharedBytes opened = f.engine.document_bytes(f.id).value();
  forms::FieldProperties props = renamed("Full name");
  props.tooltip = "Your name";
  props.max_length = 20;
  // A quarter turn swaps width and height around the middle. The widget spans 72 to 272 by 700 to
  // 720, so its centre is (172, 710). Turned, it is 20 wide and 200 tall, which gives 162 to 182
  // by 610 to 810.
  props.rotation = 90;
  const auto applied = apply_session_edit(f.engine, f.id, Op::SetFieldProperties{"Name", props});
  ASSERT_TRUE(applied) << applied.error().describe();
  ASSERT_EQ(f.session().undo.size(), 1u);
  EXPECT_EQ(f.session().undo.back().label, "Change field properties");

  const cos::CosDocument reopened = saved_and_reopened(f.engine, f.id);
  const auto fields = forms::collect_fields(reopened);
  const forms::FormField* field = field_named(fields, "Full name");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->tooltip, "Your name");
  EXPECT_EQ(field->max_len, 20u);
  EXPECT_EQ(field->widgets.front().rotation, 90);
  // 200 by 20 turned about its centre.
  EXPECT_EQ(field->widgets.front().rect, (std::array<double, 4>{162, 610, 182, 810}));

  EXPECT_EQ(f.engine.undo(f.id).value(), "Change field properties");
  // The rename is part of the same step as the tooltip, the length and the rotation, so one undo
  // brings the old name back.
  EXPECT_NE(field_named(forms::collect_fields(*f.session().document), "Name"), nullptr);
  EXPECT_TRUE(f.engine.document_bytes(f.id).value().same_block(opened));
}

TEST(SessionForms, AnyWidgetOfAFieldIsPlacedAndTheStepUndone) {
  Fixture f(small_form());
  const base::SharedBytes opened = f.engine.document_bytes(f.id).value();
  // Index 1 is the second button of the group. The checks below also read the first button, which
  // must stay where it was.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::SetFieldProperties{"Size", placed(1, {140, 500, 170, 530})}));
  EXPECT_EQ(f.session().undo.back().label, "Change field properties");
  const cos::CosDocument reopened = saved_and_reopened(f.engine, f.id);
  const auto fields = forms::collect_fields(reopened);
  const forms::FormField* size = field_named(fields, "Size");
  ASSERT_NE(size, nullptr);
  ASSERT_EQ(size->widgets.size(), 2u);
  EXPECT_EQ(size->widgets[0].rect, (std::array<double, 4>{72, 620, 90, 638}));
  EXPECT_EQ(size->widgets[1].rect, (std::array<double, 4>{140, 500, 170, 530}));
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_TRUE(f.engine.document_bytes(f.id).value().same_block(opened));
}

// Two pages; "Name" is a text field merged with its widget on the first.
base::SharedBytes two_page_form() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
  pdf.add("<< /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) >>");
  // The field and its widget are one object here. A field shown on two pages needs a widget for
  // each, so duplicating has to go from this merged form to one field with two widgets.
  pdf.add("<< /FT /Tx /T (Name) /V (Ann) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R >>");
  // This page has no /Annots entry, so the copy can't rely on finding a list to add to.
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return base::SharedBytes(quirelet::testing::byte_vector(pdf.build("/Root 1 0 R")));
}

TEST(SessionForms, DuplicatingAFieldIsOneStepThatUndoes) {
  Fixture f(two_page_form());
  const base::SharedBytes opened = f.engine.document_bytes(f.id).value();
  // Page 0 already shows the field and is passed over without an error, because page 1 is still
  // new. The refusal comes only when none of the pages is new, as in the second call below.
  const auto applied = apply_session_edit(f.engine, f.id, Op::DuplicateField{"Name", {0, 1}});
  ASSERT_TRUE(applied) << applied.error().describe();
  EXPECT_EQ(f.session().undo.back().label, "Duplicate field");
  const cos::CosDocument reopened = saved_and_reopened(f.engine, f.id);
  const auto fields = forms::collect_fields(reopened);
  // A duplicate is another widget of the same field and not a second field, so both pages share
  // the one value "Ann".
  ASSERT_EQ(fields.size(), 1u);
  ASSERT_EQ(fields[0].widgets.size(), 2u);
  EXPECT_EQ(fields[0].widgets[0].page, 0u);
  EXPECT_EQ(fields[0].widgets[1].page, 1u);
  EXPECT_EQ(fields[0].values, (std::vector<std::string>{"Ann"}));

  const auto again = apply_session_edit(f.engine, f.id, Op::DuplicateField{"Name", {1}});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().describe(), "Name is already on those pages");
  EXPECT_EQ(f.session().undo.size(), 1u);
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_TRUE(f.engine.document_bytes(f.id).value().same_block(opened));
}

TEST(SessionForms, AButtonTakesAnImageInOneStep) {
  Fixture f(small_form());
  ASSERT_TRUE(apply_session_edit(
      f.engine, f.id, Op::AddField{std::string("Photo"), forms::NewFieldKind::Image{}, 0, {300, 600, 400, 700}}));
  // Taken after the field was added, so undoing only the image has to lead back to this state and
  // not to the opened file.
  const base::SharedBytes before = f.engine.document_bytes(f.id).value();
  const auto applied = apply_session_edit(f.engine, f.id, Op::SetButtonImage{"Photo", png_bytes()});
  ASSERT_TRUE(applied) << applied.error().describe();
  EXPECT_EQ(f.session().undo.back().label, "Set the image of Photo");
  const cos::CosDocument reopened = saved_and_reopened(f.engine, f.id);
  const auto fields = forms::collect_fields(reopened);
  const forms::FormField* photo = field_named(fields, "Photo");
  ASSERT_NE(photo, nullptr);
  const cos::ObjectRef widget_object = reopened.get_object(photo->widgets.front().id.number);
  const cos::CosDictionary* widget = widget_object->dictionary_of();
  ASSERT_NE(widget, nullptr);
  // The picture isn't stored in the widget itself: /MK holds the icon under /I as a reference to
  // an object of its own. The steps below follow that path through the saved file.
  const cos::ObjectRef mk = reopened.resolve(*widget->get("MK"));
  const cos::ObjectId* icon = mk->dictionary_of()->get("I")->as_reference();
  ASSERT_NE(icon, nullptr);
  // The icon is a form drawing the 4 by 2 picture over its own pixel box.
  const cos::ObjectRef form = reopened.get_object(icon->number);
  ASSERT_NE(form->as_stream(), nullptr);
  const cos::ObjectRef bbox = reopened.resolve(*form->as_stream()->dict.get("BBox"));
  // Entries 2 and 3 of the box are its right and top edges, which equal the picture's 4 by 2
  // pixels when the box starts at 0.
  EXPECT_EQ(bbox->as_array()->at(2).as_number(), 4.0);
  EXPECT_EQ(bbox->as_array()->at(3).as_number(), 2.0);
  EXPECT_EQ(f.engine.undo(f.id).value(), "Set the image of Photo");
  const auto after_undo = f.engine.document_bytes(f.id).value();
  // Compared by content, not by block. The added field is still an unsaved edit, so each request
  // for the bytes may write a new file; the fixed clock keeps the two alike.
  EXPECT_TRUE(std::ranges::equal(after_undo.span(), before.span()));
}

TEST(SessionForms, ClearFormPutsDefaultsBack) {
  Fixture f(small_form());
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"Name", forms::FieldValue::Text{"Cy"}}));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"Agree", forms::FieldValue::Check{true}}));
  // Without a list of names every field is reset; given a list, only those fields are meant, and
  // an unknown name is refused as shown in the refused cases.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::ClearForm{}));
  EXPECT_EQ(f.session().undo.back().label, "Clear form");
  const cos::CosDocument reopened = saved_and_reopened(f.engine, f.id);
  // Name goes back to its /DV, "Ann", which is also its first value, so it is filled with "Cy"
  // before to make the reset visible. Agree has no default and ends up off.
  EXPECT_EQ(value_of(reopened, "Name"), "Ann");
  EXPECT_EQ(value_of(reopened, "Agree"), "");
  // The reset touched two filled fields but is one step, so a single undo restores "Cy".
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(value_of(*f.session().document, "Name"), "Cy");
}

TEST(SessionForms, TabOrderIsWrittenOnThePageAndMovesAField) {
  Fixture f(small_form());
  // The page list comes first and the order second. Order 1 is written as /Tabs /C on each listed
  // page, while 7 is refused in the cases above.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::SetTabOrder{{0}, 1}));
  const cos::CosDocument reopened = saved_and_reopened(f.engine, f.id);
  // Object 3 is the page in small_form, and the saved file still uses that number for it.
  const cos::ObjectRef page = reopened.get_object(3);
  ASSERT_NE(page->as_dictionary(), nullptr);
  const cos::CosObject* tabs = page->as_dictionary()->get("Tabs");
  ASSERT_TRUE(tabs != nullptr && tabs->as_name() != nullptr);
  EXPECT_EQ(tabs->as_name()->bytes, "C");

  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::SetPageTabOrder{"Agree", 1}));
  EXPECT_EQ(f.session().undo.back().label, "Set tab order");
  // Moving a field must take it out of its old place as well as put it into the new one; a copy
  // left behind would make five.
  EXPECT_EQ(forms::collect_fields(*f.session().document).size(), 4u);
}

// A printed form without fields: "Name:" before a run of underscores, and a frame.
base::SharedBytes flat_page() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>");
  // The label and the underscores are separate pieces of text on the same line, at y 700, so the
  // detector has to join them by position. The frame is 200 by 40 points and has no label near it.
  pdf.add_stream("",
                 "BT /F1 12 Tf 72 700 Td (Name:) Tj ET BT /F1 12 Tf 120 700 Td (__________) Tj ET "
                 "72 500 200 40 re S");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return base::SharedBytes(quirelet::testing::byte_vector(pdf.build("/Root 1 0 R")));
}

TEST(SessionForms, FormDataIsExportedFromTheEditedDocumentAndReadsBackElsewhere) {
  Fixture f(small_form());
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"Name", forms::FieldValue::Text{"Bea Lund"}}));
  // Export only reads. The revision and the number of undo steps are compared after all the
  // formats to show that it left the session alone.
  const std::uint64_t revision = f.session().revision;
  struct Case {
    std::uint8_t format;
    std::string_view holds;
  };
  // Each format number is paired with text its output must hold. The same value is wrapped
  // differently from one format to the next, so the check looks for a fragment and doesn't compare
  // whole files.
  const std::vector<Case> cases{
      {0, "<value>Bea Lund</value>"}, {1, "/V (Bea Lund)"}, {2, ">Bea Lund</"}, {3, "Bea Lund"}, {7, "Bea Lund"}};
  for (const Case& c : cases) {
    const auto bytes = f.engine.export_form_data(f.id, c.format, false, true);
    ASSERT_TRUE(bytes) << bytes.error().describe();
    const std::string text(bytes->begin(), bytes->end());
    EXPECT_NE(text.find(c.holds), std::string::npos) << int(c.format) << ": " << text;
  }
  EXPECT_EQ(f.session().revision, revision);
  EXPECT_EQ(f.session().undo.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<EngineError::NoSuchDocument>(
      f.engine.export_form_data(f.id + 1, 0, false, true).error().kind()));

  // The values go with the file: a fresh copy of the form takes them in one step.
  const auto xfdf = f.engine.export_form_data(f.id, 0, false, true).value();
  // Still holds the default "Ann", so finding "Bea Lund" afterwards proves that the value came
  // through the exported data.
  Fixture other(small_form());
  const auto imported = apply_session_edit(
      other.engine, other.id, Op{Op::ImportFormData{"form.xfdf", base::SharedBytes(std::vector<std::uint8_t>(xfdf))}});
  ASSERT_TRUE(imported) << imported.error().describe();
  EXPECT_EQ(value_of(*other.session().document, "Name"), "Bea Lund");
}

TEST(SessionForms, DetectedFieldsAreAddedInOneStep) {
  Fixture flat(flat_page());
  // An empty page list doesn't mean no pages: the fields on the document's page are found with it.
  const auto names = detect_form_fields_edit(flat.engine, flat.id, {});
  ASSERT_TRUE(names) << names.error().describe();
  // The first name is taken from the printed label without its colon. The frame has no label, so
  // it gets a numbered name.
  EXPECT_EQ(*names, (std::vector<std::string>{"Name", "Text1"}));
  ASSERT_EQ(flat.session().undo.size(), 1u);
  EXPECT_EQ(flat.session().undo.back().label, "Detect form fields");
  const std::vector<forms::FormField> fields = forms::collect_fields(*flat.session().document);
  ASSERT_EQ(fields.size(), 2u);
  // Bit 0x1000 marks a text field as multi-line. The line of underscores must not get it, while
  // the tall frame must.
  EXPECT_FALSE(fields[0].flags & 0x1000U);
  EXPECT_TRUE(fields[1].flags & 0x1000U);  // multi-line: 38 points tall
  // Called for the checks it makes on the saved file; the document it returns isn't needed.
  saved_and_reopened(flat.engine, flat.id);

  // Pages past the last are dropped; a form whose marks are all fields gives nothing and no step.
  EXPECT_TRUE(detect_fields_on_pages(flat.engine, flat.id, std::vector<std::uint64_t>{7}).empty());
  // The first detection turned both marks into fields, so there is nothing left to add. That
  // counts as success with an empty list and not as an error, and the history keeps its single
  // step.
  EXPECT_TRUE(detect_form_fields_edit(flat.engine, flat.id, {}).value().empty());
  EXPECT_EQ(flat.session().undo.size(), 1u);
  // An unknown document gives an empty list here, where the editing calls report an error.
  EXPECT_TRUE(detect_fields_on_pages(flat.engine, 999, {}).empty());
}

}  // namespace
}  // namespace quirelet::engine
