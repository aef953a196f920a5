// What scripts change in fields, and where a document stores its scripts.
#include "quirelet/forms/script_storage.hpp"

#include <gtest/gtest.h>

#include "form_fixture.hpp"
#include "quirelet/forms/script_runner.hpp"

namespace quirelet::forms::test {
namespace {

// A: a text field with widget flags F; B: a required text field; Go: a push button.
cos::CosDocument changes_form(const std::string& a_flags) {
  // The fixture numbers these bodies 5, 6 and 7, so both arrays refer to them by those numbers and
  // the tests look widgets up the same way. The AcroForm dictionary itself is object 4.
  return form_document(
      "/Fields [5 0 R 6 0 R 7 0 R] /DA (/Helv 0 Tf 0 g)", "[5 0 R 6 0 R 7 0 R]",
      {text_field("A", "0 0 100 20", "/V (a) " + a_flags), text_field("B", "0 30 100 50", "/Ff 2 /V (b)"),
       "<< /FT /Btn /Ff 65536 /T (Go) /Type /Annot /Subtype /Widget /Rect [0 60 100 80] /P 3 0 R /F 4 >>"});
}

// Gives -1 when /F is absent or is not an integer, which keeps that case apart from a real value
// of 0. The numbered object must exist and hold a dictionary.
std::int64_t widget_flags(const cos::CosDocument& doc, std::uint32_t number) {
  const cos::CosObject* f = doc.get_object(number)->dictionary_of()->get("F");
  return f != nullptr && f->as_integer() != nullptr ? *f->as_integer() : -1;
}

TEST(ScriptChangesTest, DisplayCodesRewriteTheWidgetFlags) {
  struct Case {
    std::string flags;
    std::uint32_t display;
    std::int64_t expected;
  };
  // Codes work on the Hidden (2), Print (4) and NoView (32) bits and keep the rest: 160 is 128 +
  // 32, and code 1 drops the 32, keeps the 128 and adds 4 + 2, giving 134. Code 2 clears Print,
  // code 3 gives 4 + 32 = 36, and an unknown code such as 7 acts like 0. A missing or fractional
  // /F counts as having no flags to keep.
  for (const Case& c : {Case{"/F 4", 1, 6}, Case{"/F 4", 2, 0}, Case{"/F 4", 3, 36}, Case{"/F 6", 0, 4},
                        Case{"/F 6", 7, 4}, Case{"/F 4.5", 1, 6}, Case{"/F 160", 1, 134}, Case{"", 3, 36}}) {
    cos::CosDocument doc = changes_form(c.flags);
    FieldChange change{"A", std::nullopt, c.display, std::nullopt, std::nullopt};
    ASSERT_TRUE(apply_script_changes(doc, std::span(&change, 1), {}));
    EXPECT_EQ(widget_flags(doc, 5), c.expected) << c.flags << " " << c.display;
  }
}

TEST(ScriptChangesTest, FlagsValuesAndWhatIsLeftAlone) {
  cos::CosDocument doc = changes_form("/F 4");
  // Members go by position: name, values, display code, read-only, required. An empty optional
  // leaves that property as it is.
  const std::vector<FieldChange> changes{
      {"A", std::vector<std::string>{"own"}, std::nullopt, true, std::nullopt},  // A's own event: value kept
      {"B", std::vector<std::string>{"new"}, std::nullopt, std::nullopt, false},
      {"Go", std::vector<std::string>{"x"}, 1, true, std::nullopt},  // push buttons take nothing
      {"Nobody", std::vector<std::string>{"x"}, std::nullopt, std::nullopt, std::nullopt}};
  // The last argument names the field whose own event ran. Only its value is held back: the
  // read-only flag asked for A still arrives as bit 1. The unknown name is skipped without failing
  // the call.
  ASSERT_TRUE(apply_script_changes(doc, changes, "A"));
  const auto fields = collect_fields(doc);
  EXPECT_EQ(value_of(doc, "A"), "a");
  EXPECT_EQ(find_field(fields, "A")->flags, 1u);
  EXPECT_EQ(value_of(doc, "B"), "new");
  EXPECT_EQ(find_field(fields, "B")->flags, 0u);
  // Code 1 would have turned 4 into 6 and read-only would have added 1 to 65536, so these two
  // checks show that neither reached the button.
  EXPECT_EQ(widget_flags(doc, 7), 4);
  EXPECT_EQ(find_field(fields, "Go")->flags, 65536u);
}

TEST(ScriptChangesTest, AnUnchangedRequiredFlagWritesNothing) {
  cos::CosDocument doc = changes_form("/F 4");
  const std::size_t before = doc.changes().size();
  // Both parts already match the field, /V (b) and the required bit in /Ff 2, so the change list
  // must not grow.
  FieldChange change{"B", std::vector<std::string>{"b"}, std::nullopt, std::nullopt, true};
  ASSERT_TRUE(apply_script_changes(doc, std::span(&change, 1), {}));
  EXPECT_EQ(doc.changes().size(), before);
}

TEST(DocumentScriptsTest, AddReplaceListAndDelete) {
  cos::CosDocument doc = changes_form("");
  EXPECT_TRUE(list_document_scripts(doc).empty());
  ASSERT_TRUE(set_document_javascript(doc, "Init", std::string("var a = 1;")));
  ASSERT_TRUE(set_document_javascript(doc, "Alpha", std::string("var b = 2;")));
  ASSERT_TRUE(set_document_javascript(doc, "Init", std::string("var a = 3;")));
  // The list comes back in name order although Init was added first, and setting Init again
  // replaced its text instead of adding a second entry.
  EXPECT_EQ(list_document_scripts(doc), (std::vector<DocumentScript>{{"Alpha", "var b = 2;"}, {"Init", "var a = 3;"}}));
  ASSERT_TRUE(set_document_javascript(doc, "Init", std::nullopt));
  // Deleting a name that is not there counts as success.
  ASSERT_TRUE(set_document_javascript(doc, "Nothing", std::nullopt));
  EXPECT_EQ(list_document_scripts(doc), (std::vector<DocumentScript>{{"Alpha", "var b = 2;"}}));
  // Saving and loading again shows that the edits reach the written bytes and not just the objects
  // in memory.
  const cos::CosDocument reread = load_bytes([&] {
    const auto bytes = save_bytes(doc);
    return std::string(bytes.begin(), bytes.end());
  }());
  EXPECT_EQ(list_document_scripts(reread).size(), 1u);
}

TEST(DocumentScriptsTest, ATreeWithKidsIsListedButNotEdited) {
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R /Names << /JavaScript << /Kids [3 0 R 4 0 R] >> >> >>");
  builder.add("<< /Type /Pages /Kids [] /Count 0 >>");
  builder.add("<< /Names [(b) << /S /JavaScript /JS (two) >>] >>");
  // This node has both /Names and /Kids, and both are read. The trailing (c) has no value beside
  // it, so it yields no script.
  builder.add("<< /Names [(a) << /S /JavaScript /JS (one) >> (c)] /Kids [5 0 R] >>");
  builder.add("<< /Names [(a) 6 0 R] >>");
  builder.add("<< /S /JavaScript /JS (zero) >>");
  cos::CosDocument doc = load_bytes(builder.build("/Root 1 0 R"));
  // Names are sorted across nodes, so a comes before b although b's node is the first kid. The
  // name a occurs twice and both scripts are kept.
  EXPECT_EQ(list_document_scripts(doc), (std::vector<DocumentScript>{{"a", "one"}, {"a", "zero"}, {"b", "two"}}));
  const auto refused = set_document_javascript(doc, "x", std::string("1"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().describe(), "the document's JavaScript name tree has kids; edit it with a full editor");
}

TEST(FieldScriptsTest, EventsLandWhereReadersLook) {
  cos::CosDocument doc = changes_form("");
  ASSERT_TRUE(set_field_script(doc, "A", "keystroke", std::string("event.value = 1;")));
  ASSERT_TRUE(set_field_script(doc, "A", "calculate", std::string("event.value = 2;")));
  // Setting the same event twice must replace the script and leave a single entry for the field in
  // /CO, the calculation order.
  ASSERT_TRUE(set_field_script(doc, "A", "calculate", std::string("event.value = 3;")));
  auto fields = collect_fields(doc);
  EXPECT_EQ(find_field(fields, "A")->keystroke_script, "event.value = 1;");
  EXPECT_EQ(find_field(fields, "A")->calculate_script, "event.value = 3;");
  const cos::CosDictionary* acroform = doc.get_object(4)->dictionary_of();
  ASSERT_NE(acroform->get("CO"), nullptr);
  EXPECT_EQ(acroform->get("CO")->as_array()->size(), 1u);
  ASSERT_TRUE(set_field_script(doc, "A", "calculate", std::nullopt));
  ASSERT_TRUE(set_field_script(doc, "A", "keystroke", std::nullopt));
  // Removing the last script also removes its emptied container: /CO from the form and /AA from
  // the field.
  EXPECT_EQ(doc.get_object(4)->dictionary_of()->get("CO"), nullptr);
  EXPECT_EQ(doc.get_object(5)->dictionary_of()->get("AA"), nullptr);
  // A mouse-up script is kept in the widget's /A entry, its activation action, not only among the
  // additional actions in /AA.
  ASSERT_TRUE(set_field_script(doc, "Go", "mouse_up", std::string("print();")));
  EXPECT_NE(doc.get_object(7)->dictionary_of()->get("A"), nullptr);
  const auto unknown = set_field_script(doc, "Nobody", "Format", std::string("1"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, FormErrorKind::NoSuchField);
}

}  // namespace
}  // namespace quirelet::forms::test
