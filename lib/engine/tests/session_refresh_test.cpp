// The refresh after comment and form-filling changes: no new inspection, only the inspection's
// comment list or field values brought up to date, read as a new inspection would read them;
// a change of encryption or of an attachment annotation still gets the full rebuild.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quirelet/engine/engine.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

base::SharedBytes shared(const std::string& text) {
  return base::SharedBytes(quirelet::testing::byte_vector(text));
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;

  explicit Fixture(const std::string& file) {
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("doc.pdf", shared(file), std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  DocumentSession& session() { return *engine.find(id); }
};

// One page with a text field "t" ("x"), a check box "c" without a value, a multiple-choice list
// "l" holding a and b, and a text field "e" without a value.
std::string form_file() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>");
  pdf.add("<< /FT /Tx /T (t) /V (x) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R >>");
  pdf.add(
      "<< /FT /Btn /T (c) /AS /Off /Type /Annot /Subtype /Widget /Rect [72 660 90 678] /P 3 0 R "
      "/AP << /N << /Yes 8 0 R /Off 8 0 R >> >> >>");
  pdf.add(
      "<< /FT /Ch /Ff 2097152 /T (l) /Opt [(a) (b) (c)] /V [(a) (b)] /Type /Annot /Subtype /Widget "
      "/Rect [72 560 272 640] /P 3 0 R >>");
  pdf.add("<< /FT /Tx /T (e) /Type /Annot /Subtype /Widget /Rect [72 520 272 540] /P 3 0 R >>");
  pdf.add("<< /Type /XObject /Subtype /Form /BBox [0 0 18 18] /Length 0 >>\nstream\n\nendstream");
  return pdf.build("/Root 1 0 R");
}

std::optional<std::string> value_of(const DocumentSession& session, const std::string& name) {
  for (const render::FieldSummary& field : session.inspection.fields)
    if (field.name == name) return field.value;
  ADD_FAILURE() << "no field " << name;
  return std::nullopt;
}

TEST(SessionRefresh, AFormFillBringsTheFieldValuesUpToDate) {
  Fixture f(form_file());
  // Read by the inspection as the file has them.
  EXPECT_EQ(value_of(f.session(), "c"), std::nullopt);

  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"t", forms::FieldValue::Text{"hello"}}));
  const DocumentSession& session = f.session();
  EXPECT_EQ(value_of(session, "t"), "hello");
  EXPECT_EQ(value_of(session, "c"), "Off");
  EXPECT_EQ(value_of(session, "l"), "a, b");
  EXPECT_EQ(value_of(session, "e"), std::nullopt);
  EXPECT_EQ(session.inspection.file_size, session.file_bytes.size());
  EXPECT_FALSE(session.render_source.same_block(session.document->source()));

  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"c", forms::FieldValue::Check{true}}));
  EXPECT_EQ(value_of(f.session(), "c"), "Yes");
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(value_of(f.session(), "c"), "Off");
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(value_of(f.session(), "t"), "x");
}

// Comments of several kinds: a note with a date and a name, its reply, a locked highlight with
// quads and a colour, a free text coloured by its appearance string, and a link that is none.
std::string comments_file() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (first note) /T (Ann) /NM (n1) "
      "/M (D:20240315093000+01'00') /C [1 0 0] >>");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [100 650 120 670] /Contents (a reply) /IRT 4 0 R /State (Accepted) >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Highlight /Rect [72 500 300 520] /F 128 /C [1 1 0] "
      "/QuadPoints [72 520 300 520 72 500 300 500] /IT /Marked >>");
  pdf.add("<< /Type /Annot /Subtype /FreeText /Rect [72 300 300 340] /Contents (boxed) /DA (/Helv 12 Tf 0 0 1 rg) >>");
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 100 200 120] /Dest [3 0 R /Fit] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [50 50 150 150] /Contents (on two) /T (Bo) >>");
  return pdf.build("/Root 1 0 R");
}

std::string described(const render::CommentSummary& c) {
  std::string text = c.subtype + " p" + std::to_string(c.page_index) + " #" + std::to_string(c.annot_index);
  for (const auto& part : {c.author, c.contents, c.modified, c.name, c.in_reply_to, c.state, c.intent})
    text += " [" + part.value_or("-") + "]";
  for (const float x : c.rect) text += " " + std::to_string(x);
  for (const auto& quad : c.quad_points)
    for (const float x : quad) text += " q" + std::to_string(x);
  if (c.color)
    text += " c" + std::to_string((*c.color)[0]) + std::to_string((*c.color)[1]) + std::to_string((*c.color)[2]);
  if (c.locked) text += " locked";
  return text;
}

std::vector<std::string> described(const std::vector<render::CommentSummary>& comments) {
  std::vector<std::string> texts;
  for (const render::CommentSummary& comment : comments) texts.push_back(described(comment));
  return texts;
}

// What a new inspection of the session's bytes lists.
std::vector<std::string> inspected(const DocumentSession& session) {
  return described(render::inspect_document(session.file_bytes, {}).value().annotations);
}

TEST(SessionRefresh, ACommentChangeListsTheCommentsAsANewInspectionWould) {
  Fixture f(comments_file());
  ASSERT_EQ(f.session().inspection.annotations.size(), 5u);
  const std::vector<Op> edits{Op::EditComment{"changed text", 0, 0}, Op::ReplyToComment{"again", "Cy", 1, 0},
                              Op::DeleteComment{0, 3}, Op::SetCommentLocked{0, 0, true}};
  for (const Op& edit : edits) {
    ASSERT_TRUE(apply_session_edit(f.engine, f.id, edit));
    ASSERT_EQ(f.session().undo.back().kind, EditKind::Comments) << f.session().undo.back().label;
    EXPECT_EQ(described(f.session().inspection.annotations), inspected(f.session())) << f.session().undo.back().label;
    EXPECT_EQ(f.session().inspection.file_size, f.session().file_bytes.size());
  }
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(described(f.session().inspection.annotations), inspected(f.session()));
}

// One page with a file attachment annotation.
std::string attachment_file() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /FileAttachment /Rect [100 700 120 720] /Contents (notes.txt) "
      "/FS << /Type /Filespec /F (notes.txt) /EF << /F 5 0 R >> >> >>");
  pdf.add_stream("/Type /EmbeddedFile", "hello");
  return pdf.build("/Root 1 0 R");
}

TEST(SessionRefresh, ChangesThatTheLightRefreshCannotFollowGetTheFullRebuild) {
  // Deleting an attachment annotation takes it off the attachment list too.
  Fixture attached(attachment_file());
  ASSERT_EQ(attached.session().inspection.attachments.size(), 1u);
  ASSERT_TRUE(apply_session_edit(attached.engine, attached.id, Op::DeleteComment{0, 0}));
  EXPECT_TRUE(attached.session().inspection.attachments.empty());
  EXPECT_TRUE(attached.session().inspection.annotations.empty());

  // The document no longer writes encrypted bytes: the inspection says so.
  Fixture f(comments_file());
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::ProtectWithPassword{ProtectionSettings{.open_password = "pw"}}));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::EditComment{"while protected", 0, 0}));
  EXPECT_TRUE(f.session().inspection.encrypted);
  f.session().document->remove_encryption();
  ASSERT_TRUE(refresh_session_state(f.session(), EditKind::Comments, f.engine.stages));
  EXPECT_FALSE(f.session().inspection.encrypted);
}

std::vector<std::string> field_names_and_values(const DocumentSession& session) {
  std::vector<std::string> listed;
  for (const forms::FormField& field : *session.fields)
    listed.push_back(field.name + "=" + (field.values.empty() ? std::string("-") : field.values.front()));
  return listed;
}

TEST(SessionRefresh, TheSessionsListsFollowEveryStateOfItsDocument) {
  Fixture f(form_file());
  EXPECT_EQ(field_names_and_values(f.session()), (std::vector<std::string>{"t=x", "c=-", "l=a", "e=-"}));
  EXPECT_TRUE(f.session().stamps.empty());
  EXPECT_TRUE(f.session().added_items.empty());
  EXPECT_TRUE(f.session().links.empty());

  // The light refresh of a form fill reads the fields again, and only them.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"t", forms::FieldValue::Text{"hello"}}));
  EXPECT_EQ(field_names_and_values(f.session()), (std::vector<std::string>{"t=hello", "c=-", "l=a", "e=-"}));

  ASSERT_TRUE(apply_session_edit(f.engine, f.id,
                                 Op::AddLink{annot::LinkTarget::Page{0}, annot::LinkStyle{}, 0, {72, 72, 144, 100}}));
  EXPECT_EQ(f.session().links.size(), 1u);
  TextBoxSpec box;
  box.text = "Note";
  box.rect = {72, 400, 272, 380};
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::AddTextBox{box, 0}));
  EXPECT_EQ(f.session().added_items.size(), 1u);
  Op::SetWatermark watermark{{0}, {}, std::nullopt, false};
  watermark.options.text = "DRAFT";
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, watermark));
  EXPECT_EQ(f.session().stamps, (std::vector<edit::StampKind>{edit::StampKind::Watermark}));

  // Undoing back to the opened state brings back what it held.
  for (int step = 0; step < 4; ++step) ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(field_names_and_values(f.session()), (std::vector<std::string>{"t=x", "c=-", "l=a", "e=-"}));
  EXPECT_TRUE(f.session().stamps.empty());
  EXPECT_TRUE(f.session().added_items.empty());
  EXPECT_TRUE(f.session().links.empty());
}

}  // namespace
}  // namespace quirelet::engine
