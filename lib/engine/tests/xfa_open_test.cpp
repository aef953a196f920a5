// Opening dynamic XFA forms: laid out into real pages and fields on opening, once only, and a
// form that cannot be laid out opens as it is with a warning.
#include <gtest/gtest.h>

#include <string>

#include "quirelet/engine/engine.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/xfa/layout_driver.hpp"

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
