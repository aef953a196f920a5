// Opening dynamic XFA forms: laid out into real pages and fields on opening, once only, and a
// form that cannot be laid out opens as it is with a warning.
#include <gtest/gtest.h>

#include <string>

#include "quirelet/cos/document.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/xfa/layout_driver.hpp"
#include "quirelet/xfa/packets.hpp"

namespace quirelet::engine {
namespace {

const std::string kTemplate =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\" layout=\"tb\">"
    "<pageSet><pageArea name=\"P\"><contentArea x=\"36pt\" y=\"36pt\" w=\"540pt\" h=\"720pt\"/>"
    "<medium short=\"612pt\" long=\"792pt\"/></pageArea></pageSet>"
    "<draw name=\"title\" w=\"300pt\" h=\"20pt\"><value><text>Membership</text></value></draw>"
    "<subform name=\"row\" layout=\"tb\" w=\"540pt\"><occur min=\"1\" max=\"-1\"/>"
    "<field name=\"member\" w=\"200pt\" h=\"40pt\"><ui><textEdit/></ui></field></subform>"
    "</subform></template>";

// A dynamic form with `rows` data records behind a placeholder page.
std::string dynamic_form(int rows, const std::string& template_text = kTemplate) {
  std::string data = "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>";
  for (int i = 0; i < rows; ++i) data += "<row><member>Member " + std::to_string(i) + "</member></row>";
  data += "</form1></xfa:data></xfa:datasets>";
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add(
      "<< /Fields [] /NeedsRendering true /XFA [(preamble) 5 0 R (template) 6 0 R (datasets) 7 0 R "
      "(postamble) 8 0 R] >>");
  pdf.add_stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">");
  pdf.add_stream("", template_text);
  pdf.add_stream("", data);
  pdf.add_stream("", "</xdp:xdp>");
  return pdf.build("/Root 1 0 R");
}

base::SharedBytes shared(const std::string& text) {
  return base::SharedBytes(quirelet::testing::byte_vector(text));
}

TEST(XfaOpen, DynamicFormIsLaidOutIntoPagesAndFieldsOnce) {
  Engine engine;
  const auto id = engine.open_bytes("member.pdf", shared(dynamic_form(40)), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  const DocumentSession* session = engine.find(*id);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->xfa_layout) << (session->inspection.warnings.empty() ? "" : session->inspection.warnings[0]);
  // 40 rows of 40 points after a 20-point title on 720-point content areas.
  EXPECT_EQ(session->xfa_layout->pages, 3u);
  EXPECT_EQ(session->xfa_layout->fields, 40u);
  EXPECT_EQ(session->inspection.pages.size(), 3u);
  ASSERT_TRUE(session->document);
  const auto fields = forms::collect_fields(*session->document);
  ASSERT_EQ(fields.size(), 40u);
  EXPECT_EQ(fields[39].values, std::vector<std::string>{"Member 39"});
  // Each widget got its appearance while the form was opened.
  ASSERT_FALSE(fields[0].widgets.empty());
  const cos::ObjectRef widget = session->document->get_object(fields[0].widgets[0].id.number);
  EXPECT_TRUE(widget->dictionary_of()->contains("AP"));
  EXPECT_FALSE(session->modified);

  // The laid-out file holds its layout record: opening it again lays nothing out.
  const base::SharedBytes laid_out = session->file_bytes;
  const std::optional<xfa::XfaLayoutRecord> record = session->xfa_layout;
  const auto again = engine.open_bytes("member-again.pdf", laid_out, std::nullopt);
  ASSERT_TRUE(again);
  const DocumentSession* reopened = engine.find(*again);
  EXPECT_EQ(reopened->xfa_layout, record);
  EXPECT_TRUE(reopened->file_bytes.same_block(laid_out));
  EXPECT_EQ(reopened->inspection.pages.size(), 3u);
}

// A form that opens only by a rebuild of its cross-reference data is laid out into a full rewrite,
// written as the engine writes every file: objects in object streams, a cross-reference stream.
TEST(XfaOpen, ARewrittenLayoutIsSavedCompactly) {
  std::string file = dynamic_form(3);
  const std::size_t keyword = file.rfind("startxref");
  file.replace(keyword, file.find("%%EOF", keyword) - keyword, "startxref\n0\n");
  Engine engine;
  const auto id = engine.open_bytes("rebuilt.pdf", shared(file), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  const DocumentSession* session = engine.find(*id);
  ASSERT_TRUE(session->xfa_layout) << (session->inspection.warnings.empty() ? "" : session->inspection.warnings[0]);
  const auto written = cos::load_document(session->file_bytes, std::nullopt, 1ULL << 30);
  ASSERT_TRUE(written) << written.error().describe();
  EXPECT_TRUE(written->repair_notes().empty());
  ASSERT_FALSE(written->sections().empty());
  EXPECT_TRUE(written->sections().back().is_stream);
}

// The record kept in the document is what a rebuild leaves in the session, as after an undo
// to an earlier layout.
TEST(XfaOpen, ARebuildReadsTheLayoutRecordAgain) {
  Engine engine;
  const auto id = engine.open_bytes("member.pdf", shared(dynamic_form(40)), std::nullopt);
  ASSERT_TRUE(id);
  DocumentSession& session = *engine.find(*id);
  ASSERT_TRUE(session.xfa_layout);
  const xfa::XfaLayoutRecord stored = *session.xfa_layout;
  session.xfa_layout->pages = 9;
  ASSERT_TRUE(session.rebuild_derived_state(engine.stages));
  EXPECT_EQ(session.xfa_layout, stored);
}

TEST(XfaOpen, FormThatCannotBeLaidOutOpensAsItIs) {
  Engine engine;
  const auto id = engine.open_bytes("broken.pdf", shared(dynamic_form(1, "<config/>")), std::nullopt);
  ASSERT_TRUE(id);
  const DocumentSession* session = engine.find(*id);
  EXPECT_FALSE(session->xfa_layout);
  EXPECT_EQ(session->inspection.pages.size(), 1u);
  EXPECT_NE(std::ranges::find(session->notices,
                              "This dynamic XFA form could not be laid out: the XFA template could "
                              "not be read: the XFA packets hold no template"),
            session->notices.end());
}

TEST(XfaOpen, DocumentsWithoutXfaAreLeftAlone) {
  Engine engine;
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  const base::SharedBytes bytes = shared(pdf.build("/Root 1 0 R"));
  const auto id = engine.open_bytes("plain.pdf", bytes, std::nullopt);
  ASSERT_TRUE(id);
  EXPECT_FALSE(engine.find(*id)->xfa_layout);
  EXPECT_TRUE(engine.find(*id)->file_bytes.same_block(bytes));
}

}  // namespace
}  // namespace quirelet::engine

namespace quirelet::engine {
namespace {

// One field of a static XFA form: its dictionary entries and its element in the XFA data.
struct StaticField {
  std::string entries;  // after /T, e.g. "/FT /Tx /V (Bob)"
  std::string name;     // the partial name, e.g. "name[0]"
  std::string data;     // e.g. "<name>Alice</name>"; empty for none
};

// A static form: AcroForm fields under "form1[0]" beside an XFA template and data.
std::string static_form(const std::vector<StaticField>& fields) {
  testing::PdfBuilder pdf;
  const std::size_t first_field = 7;  // after the catalog, pages, page, AcroForm, root field and XFA
  std::string kids;
  std::string data = "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    kids += std::to_string(first_field + i) + " 0 R ";
    data += fields[i].data;
  }
  data += "</form1></xfa:data></xfa:datasets>";
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + kids + "] >>");
  pdf.add("<< /Fields [5 0 R] /XFA 6 0 R >>");
  pdf.add("<< /T (form1[0]) /Kids [" + kids + "] >>");
  pdf.add_stream("",
                 "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template "
                 "xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\"></subform></template>" +
                     data + "</xdp:xdp>");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string y = std::to_string(700 - 30 * static_cast<int>(i));
    pdf.add("<< /Type /Annot /Subtype /Widget /P 3 0 R /Parent 5 0 R /Rect [50 " + y + " 250 " + y + "] /T (" +
            fields[i].name + ") " + fields[i].entries + " >>");
  }
  return pdf.build("/Root 1 0 R");
}

std::vector<std::string> values_of(const DocumentSession& session, const std::string& name) {
  for (const forms::FormField& field : forms::collect_fields(*session.document)) {
    if (field.name == name) return field.values;
  }
  return {"(no field " + name + ")"};
}

std::vector<std::string> warnings_with(const DocumentSession& session, std::string_view part) {
  std::vector<std::string> found;
  for (const std::string& notice : session.notices) {
    if (notice.find(part) != std::string::npos) found.push_back(notice);
  }
  return found;
}

const std::string kCheckBox = "/FT /Btn /V /Off /AS /Off /AP << /N << /1 << >> /Off << >> >> >>";

TEST(XfaOpen, ValuesFilledInOnlyIntoTheXfaDataAreTakenOver) {
  Engine engine;
  const std::string file = static_form({
      {"/FT /Tx /V (Bob)", "name[0]", "<name>Alice</name>"},
      {kCheckBox, "member[0]", "<member>1</member>"},
      {"/FT /Ch /Ff 2097152 /Opt [[(1) (One)] [(2) (Two)] [(3) (Three)]]", "colours[0]",
       "<colours> One \n\n Two </colours>"},
      {"/FT /Ch /Ff 131072 /Opt [(S) (M) (L)] /V (M)", "size[0]", "<size>M</size>"},
      {"/FT /Tx /V (kept)", "note[0]", ""},
  });
  const auto id = engine.open_bytes("filled.pdf", shared(file), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  const DocumentSession& session = *engine.find(*id);
  EXPECT_EQ(values_of(session, "form1[0].name[0]"), std::vector<std::string>{"Alice"});
  EXPECT_EQ(values_of(session, "form1[0].member[0]"), std::vector<std::string>{"1"});
  EXPECT_EQ(values_of(session, "form1[0].colours[0]"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(values_of(session, "form1[0].size[0]"), std::vector<std::string>{"M"});
  EXPECT_EQ(values_of(session, "form1[0].note[0]"), std::vector<std::string>{"kept"});
  EXPECT_EQ(warnings_with(session, "XFA data"),
            std::vector<std::string>{"3 form field values were taken from this form's XFA data (filled in by another "
                                     "viewer): form1[0].name[0], form1[0].member[0], form1[0].colours[0]"});
  // Taken over while opening, not an edit of the user's.
  EXPECT_FALSE(session.modified);
  EXPECT_TRUE(session.undo.empty());

  // The file as now written agrees with its data: opening it again changes nothing.
  const base::SharedBytes taken = session.file_bytes;
  const auto again = engine.open_bytes("again.pdf", taken, std::nullopt);
  ASSERT_TRUE(again);
  EXPECT_TRUE(engine.find(*again)->file_bytes.same_block(taken));
  EXPECT_TRUE(warnings_with(*engine.find(*again), "XFA data").empty());
}

TEST(XfaOpen, TheWarningListsFiveNamesAndCountsTheRest) {
  std::vector<StaticField> fields;
  for (int i = 1; i <= 7; ++i) {
    const std::string n = "f" + std::to_string(i);
    fields.push_back({"/FT /Tx /V (old)", n + "[0]", "<" + n + ">new " + n + "</" + n + ">"});
  }
  Engine engine;
  const auto id = engine.open_bytes("seven.pdf", shared(static_form(fields)), std::nullopt);
  ASSERT_TRUE(id);
  EXPECT_EQ(warnings_with(*engine.find(*id), "XFA data"),
            std::vector<std::string>{"7 form field values were taken from this form's XFA data (filled in by another "
                                     "viewer): form1[0].f1[0], form1[0].f2[0], form1[0].f3[0], form1[0].f4[0], "
                                     "form1[0].f5[0] and 2 more"});
  EXPECT_EQ(values_of(*engine.find(*id), "form1[0].f7[0]"), std::vector<std::string>{"new f7"});
}

// The XFA data as the session's document holds it now.
std::string xfa_text(const DocumentSession& session) {
  const auto packets = xfa::read_xfa_packets(*session.document);
  return packets && *packets ? (*packets)->xml : std::string("(no XFA)");
}

// An edit leaves the XFA data agreeing with the fields: a viewer reading only the data, and this
// engine opening the saved file (which would take the data's values over), see the edit. A
// comment does not touch the form, so it leaves the data as it was.
TEST(XfaOpen, EditsWriteTheFieldValuesIntoTheXfaData) {
  using Op = EditOperation;
  annot::NewComment note;
  note.kind = annot::StickyNote{annot::NoteIcon::Note, {100, 700}};
  note.page = 0;
  struct Case {
    std::string label;
    EditOperation operation;
    std::vector<std::string> name, member;
    std::string data_part;
  };
  const std::vector<Case> cases = {
      {"text",
       Op::FillField{"form1[0].name[0]", forms::FieldValue::Text{"Carol"}},
       {"Carol"},
       {},
       "<name>Carol</name>"},
      {"check box",
       Op::FillField{"form1[0].member[0]", forms::FieldValue::Check{true}},
       {"Bob"},
       {"1"},
       "<member>1</member>"},
      {"batch",
       Op::Batch{"Fill",
                 {Op::FillField{"form1[0].name[0]", forms::FieldValue::Text{"Dan"}},
                  Op::FillField{"form1[0].member[0]", forms::FieldValue::Check{true}}}},
       {"Dan"},
       {"1"},
       "<name>Dan</name><member>1</member>"},
      {"comment", Op::AddComment{note}, {"Bob"}, {}, "<name>Bob</name><member>0</member>"},
  };
  for (const bool javascript_off : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label + (javascript_off ? ", JavaScript off" : ""));
      Engine engine;
      engine.javascript_off = javascript_off;
      const auto id = engine.open_bytes("form.pdf",
                                        shared(static_form({
                                            {"/FT /Tx /V (Bob)", "name[0]", "<name>Bob</name>"},
                                            {kCheckBox, "member[0]", "<member>0</member>"},
                                        })),
                                        std::nullopt);
      ASSERT_TRUE(id);
      const std::string before = xfa_text(*engine.find(*id));
      const auto edited = apply_session_edit(engine, *id, c.operation);
      ASSERT_TRUE(edited) << edited.error().describe();
      const std::string after = xfa_text(*engine.find(*id));
      EXPECT_NE(after.find(c.data_part), std::string::npos) << after;
      if (c.label == "comment") {
        EXPECT_EQ(after, before);
      }

      const auto again = engine.open_bytes("again.pdf", engine.document_bytes(*id).value(), std::nullopt);
      ASSERT_TRUE(again);
      EXPECT_EQ(values_of(*engine.find(*again), "form1[0].name[0]"), c.name);
      EXPECT_EQ(values_of(*engine.find(*again), "form1[0].member[0]"), c.member);
      EXPECT_TRUE(warnings_with(*engine.find(*again), "XFA data").empty());
    }
  }
}

TEST(XfaOpen, DataThatAgreesWithTheFieldsOrNamesNoFieldLeavesTheFileAlone) {
  Engine engine;
  const base::SharedBytes bytes = shared(static_form({
      {"/FT /Tx /V (Same)", "name[0]", "<name>Same</name><ghost>nobody</ghost>"},
      {kCheckBox, "member[0]", "<member>0</member>"},
      // A read-only field refuses the value: it is skipped, not an error.
      {"/FT /Tx /Ff 1 /V (locked)", "fixed[0]", "<fixed>changed</fixed>"},
  }));
  const auto id = engine.open_bytes("same.pdf", bytes, std::nullopt);
  ASSERT_TRUE(id);
  EXPECT_TRUE(engine.find(*id)->file_bytes.same_block(bytes));
  EXPECT_TRUE(warnings_with(*engine.find(*id), "XFA data").empty());
  EXPECT_EQ(values_of(*engine.find(*id), "form1[0].fixed[0]"), std::vector<std::string>{"locked"});
}

}  // namespace
}  // namespace quirelet::engine
