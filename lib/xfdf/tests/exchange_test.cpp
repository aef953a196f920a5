// Exports byte for byte, imports of every format into a reset copy, and comments both ways.
#include <gtest/gtest.h>

#include "quirelet/forms/form_updates.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/xfdf/readers.hpp"
#include "quirelet/xfdf/writers.hpp"
#include "xfdf_fixture.hpp"

namespace quirelet::xfdf {
namespace {

using test::field_values;
using test::sample_form;
using test::span_of;
using test::text_of;

// Checks the exports against exact text and the imports against the values and annotations they
// leave behind. Field tests export the sample form and import into a reset copy, so that a value
// found afterwards must have come from the file. Comment tests compare CommentFacts, a summary
// free of object numbers, between a commented document and a copy that began without comments.
// Hand-written inputs cover syntax that the exporters do not produce.
cos::CosDocument reset_copy() {
  cos::CosDocument document = sample_form();
  EXPECT_TRUE(forms::reset_form_fields(document, std::nullopt).has_value());
  return document;
}

// Covers the nesting of p.q as two field elements, two values for one field, and the escaped
// ampersand in the document name. Since a closing field tag ends its line, the closing tag of p
// stands on a line of its own.
TEST(FieldExport, XfdfFieldsAsNestedElements) {
  EXPECT_EQ(text_of(XfdfExport(sample_form(), false, true, "a&b.pdf")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\" xml:space=\"preserve\">\n"
            "<fields>\n"
            "<field name=\"name\"><value>Ann</value></field>\n"
            "<field name=\"agree\"><value>Yes</value></field>\n"
            "<field name=\"pets\"><value>cat</value><value>owl</value></field>\n"
            "<field name=\"p\"><field name=\"q\"><value>deep</value></field>\n"
            "</field>\n"
            "<field name=\"locked\"><value>fixed</value></field>\n"
            "</fields>\n"
            "<f href=\"a&amp;b.pdf\"/>\n"
            "</xfdf>\n");
  // With both parts switched off, the annots and fields elements are absent, not empty.
  EXPECT_EQ(text_of(XfdfExport(sample_form(), false, false, "d.pdf")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\" xml:space=\"preserve\">\n<f href=\"d.pdf\"/>\n</xfdf>\n");
}

// Covers the three flat formats by number: 2 is XML, 3 is comma-separated and 4 is tab-separated.
TEST(FieldExport, FlatFormatsAfterReset) {
  const cos::CosDocument reset = reset_copy();
  // After the reset the check box still reads Off, while the other four fields are empty cells.
  EXPECT_EQ(text_of(FieldValuesExport(reset, 3)), "name,agree,pets,p.q,locked\n,Off,,,\n");
  // The two pets are joined into one cell, which needs quotes here because it contains the
  // separator. The tab-separated form below leaves the same cell unquoted.
  EXPECT_EQ(text_of(FieldValuesExport(sample_form(), 3)),
            "name,agree,pets,p.q,locked\nAnn,Yes,\"cat, owl\",deep,fixed\n");
  EXPECT_EQ(text_of(FieldValuesExport(sample_form(), 4)),
            "name\tagree\tpets\tp.q\tlocked\nAnn\tYes\tcat, owl\tdeep\tfixed\n");
  EXPECT_EQ(text_of(FieldValuesExport(sample_form(), 2)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<fields xmlns:xfdf=\"http://ns.adobe.com/xfdf-transition/\">\n"
            "<name>Ann</name>\n<agree>Yes</agree>\n<pets>cat, owl</pets>\n<p.q>deep</p.q>\n<locked>fixed</locked>\n"
            "</fields>\n");
  const cos::CosDocument empty = test::two_page_document("[]", "[]", {});
  // Without fields, the table is an empty line of names and an empty line of values.
  EXPECT_EQ(text_of(FieldValuesExport(empty, 3)), "\n\n");
  // A format number outside the known ones gives the table form too.
  EXPECT_EQ(text_of(FieldValuesExport(empty, 9)), "\n\n");
}

// Characters that do not fit an element name become underscores, and a name that starts with a
// digit or hyphen gets one in front: "1st line" becomes "_1st_line". In " lead" the replaced space
// already serves as the first character, so no second underscore is added. The colon is replaced
// as well, since XML would read it as the end of a namespace prefix.
TEST(FieldExport, ElementNamesForAnyFieldName) {
  const struct {
    std::string_view name, element;
  } cases[] = {{"Name", "Name"},
               {"1st line", "_1st_line"},
               {"a.b[0]", "a.b_0_"},
               {"\xC3\xA9", "\xC3\xA9"},
               {"", "_"},
               {"-x", "_-x"},
               {"_ok", "_ok"},
               {"a/b#c:d", "a_b_c_d"},
               {" lead", "_lead"}};
  for (const auto& c : cases) EXPECT_EQ(field_element_name(c.name), c.element) << c.name;
}

// Compares the whole file, because the cross-reference table depends on exact byte positions.
TEST(FieldExport, FdfFileWithOffsetsAndTable) {
  const std::string file = text_of(FdfExport(sample_form(), false, true, "doc.pdf"));
  // Unlike XFDF, this format writes p.q as one flat entry with the dotted name.
  const std::string body =
      "<< /FDF << /Fields [<< /T (name) /V (Ann) >> << /T (agree) /V /Yes >> << /T (pets) /V [(cat) (owl)] >> "
      "<< /T (p.q) /V (deep) >> << /T (locked) /V (fixed) >> ] /F (doc.pdf) >> >>";
  const std::string head = "%FDF-1.2\n%\xE2\xE3\xCF\xD3\n1 0 obj\n" + body + "\nendobj\n";
  EXPECT_EQ(file, head +
                      "xref\n0 2\n0000000000 65535 f \n0000000015 00000 n \ntrailer\n<< /Root 1 0 R >>\n"
                      "startxref\n" +
                      std::to_string(head.size()) + "\n%%EOF\n");
  // Skips the 15 header bytes and takes the 49 bytes of the object up to its dictionary's end.
  // With comments wanted but none present, the Annots array is written empty.
  EXPECT_EQ(text_of(FdfExport(sample_form(), true, false, "doc.pdf")).substr(15, 49),
            "1 0 obj\n<< /FDF << /Annots [] /F (doc.pdf) >> >>\n");
}

// Exporting in one format and importing into a reset copy gives back every value.
TEST(FieldImport, EveryFormatRoundTripsIntoAResetCopy) {
  const auto expected = field_values(sample_form());
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
      {"xfdf", XfdfExport(sample_form(), true, true, "doc.pdf")},
      {"fdf", FdfExport(sample_form(), true, true, "doc.pdf")},
      {"xml", FieldValuesExport(sample_form(), 2)},
      {"csv", FieldValuesExport(sample_form(), 3)},
      {"text", FieldValuesExport(sample_form(), 4)},
  };
  for (const auto& [kind, bytes] : files) {
    cos::CosDocument document = reset_copy();
    // Makes sure the reset changed something; otherwise an import that did nothing would pass the
    // comparison below.
    ASSERT_NE(field_values(document), expected);
    const auto report = FormDataImport(document, bytes);
    ASSERT_TRUE(report.has_value()) << kind << ": " << report.error().message();
    EXPECT_EQ(field_values(document), expected) << kind;
    // The five are name, agree, pets, p.q and locked. The read-only field counts as set and is not
    // reported as refused.
    EXPECT_EQ(report->fields_set, 5U) << kind;
    EXPECT_TRUE(report->refused_fields.empty()) << kind;
  }
}

// Feeds one XFDF file and then one tab-separated file into the same document, so the second import
// starts from the values the first one left.
TEST(FieldImport, ValueRulesOfEachFieldKind) {
  cos::CosDocument document = sample_form();
  // The byte-order mark and the spaces ahead of the root element must not keep the file from being
  // recognised as XFDF.
  const std::string xfdf =
      "\xEF\xBB\xBF  <xfdf><fields><field name=\"agree\"><value>off</value></field>"
      "<field name=\"pets\"><value>dog, owl</value></field><field name=\"name\"><value>B</value></field>"
      "<field name=\"name\"><value>C</value></field><field name=\"Name\"><value>D</value></field>"
      "<field name=\"go\"><value>x</value></field></fields></xfdf>";
  const auto report = FormDataImport(document, span_of(xfdf));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  const auto values = field_values(document);
  // The lower-case "off" does not switch the check box off; the exact "Off" in the second file
  // does.
  EXPECT_EQ(values.at("agree"), std::vector<std::string>{"Yes"});
  // A single value holding a comma-separated list selects both entries, which is what lets the
  // flat formats carry a multiple choice.
  EXPECT_EQ(values.at("pets"), (std::vector<std::string>{"dog", "owl"}));
  // Of two entries for the same field the later one stands, and "Name" does not match "name", so D
  // is not stored.
  EXPECT_EQ(values.at("name"), std::vector<std::string>{"C"});
  // The file has six field entries, of which four count as set.
  EXPECT_EQ(report->fields_set, 4U);
  const auto off = FormDataImport(document, span_of("agree\tlocked\nOff\tnew\n"));
  ASSERT_TRUE(off.has_value());
  // A box that is off may be reported as having no value or as Off, and both are accepted.
  EXPECT_TRUE(field_values(document).at("agree").empty() || field_values(document).at("agree").front() == "Off");
  EXPECT_EQ(field_values(document).at("locked"), std::vector<std::string>{"new"});
  // The read-only field was filled and stays read-only.
  for (const forms::FormField& field : forms::collect_fields(document)) {
    if (field.name == "locked") {
      EXPECT_EQ(field.flags & 1U, 1U);
    }
  }
}

// Separates three outcomes: input not recognised as form data, input recognised but not readable,
// and input read without one field name that the form has. A table needs a line of names and a
// line of values, so a single line is not form data. The file with a document type declaration is
// refused although it is well formed.
TEST(FieldImport, ErrorsOfEachPath) {
  const struct {
    std::string_view bytes;
    FormDataErrorKind kind;
  } cases[] = {
      {"nobody\tnothing\nx\ty\n", FormDataErrorKind::NothingMatches},
      {"<xfdf><fields><field name=\"zz\"><value>1</value></field></fields></xfdf>", FormDataErrorKind::NothingMatches},
      {"<xfdf><fields>", FormDataErrorKind::Unreadable},
      {"<!DOCTYPE xfdf [<!ENTITY e \"x\">]><xfdf/>", FormDataErrorKind::Unreadable},
      {"one line only", FormDataErrorKind::NotFormData},
      {"", FormDataErrorKind::NotFormData},
      {"%FDF-1.2\nrubbish", FormDataErrorKind::Unreadable},
      {"<other><zz>1</zz></other>", FormDataErrorKind::NothingMatches},
  };
  for (const auto& c : cases) {
    // A fresh form per case keeps one import from affecting the next.
    cos::CosDocument document = sample_form();
    const auto report = FormDataImport(document, span_of(c.bytes));
    ASSERT_FALSE(report.has_value()) << c.bytes;
    EXPECT_EQ(report.error().kind, c.kind) << c.bytes << ": " << report.error().message();
  }
  // "%FDF" after a byte-order mark is text, not FDF.
  cos::CosDocument document = sample_form();
  // The text is therefore read as a table whose only column is "%FDF-1.2 name", and no field has
  // that name.
  const auto marked = FormDataImport(document, span_of("\xEF\xBB\xBF%FDF-1.2 name\nx\n"));
  ASSERT_FALSE(marked.has_value());
  EXPECT_EQ(marked.error().kind, FormDataErrorKind::NothingMatches);
}

// A highlight with a pop-up and a text reply to it, on the first page.
cos::CosDocument commented_document() {
  return test::two_page_document(
      "[]", "[6 0 R 7 0 R 8 0 R]",
      {"<< /Type /Annot /Subtype /Highlight /Rect [110 40 10 20] /NM (c1) /T (Ann) /F 4 /C [1 1 0] "
       "/QuadPoints [10 40 110 40 10 20 110 20] /Contents (Hi) /Popup 7 0 R >>",
       "<< /Type /Annot /Subtype /Popup /Rect [200 200 300 300] /Parent 6 0 R /Open true >>",
       "<< /Type /Annot /Subtype /Text /Rect [5 5 25 25] /NM (r1) /T (Bob) /Contents (a\\rb) /IRT 6 0 R "
       "/C [0.5] /F 6 /Name /Comment >>"});
}

// Holds what should survive an export and import. The reply target is kept as a name, because
// object numbers differ between the two documents. The stream operator gives readable test
// failures.
struct CommentFacts {
  std::string subtype, rect, contents, author, reply_to;
  friend bool operator==(const CommentFacts&, const CommentFacts&) = default;
  friend std::ostream& operator<<(std::ostream& out, const CommentFacts& f) {
    return out << f.subtype << " [" << f.rect << "] " << f.contents << " by " << f.author << " to " << f.reply_to;
  }
};

// Collects the facts in page order and, within a page, in the order of its annotation list, so a
// comparison also checks the order.
std::vector<CommentFacts> comment_facts(const cos::CosDocument& document) {
  std::vector<CommentFacts> out;
  const auto text = [&](const cos::CosDictionary& d, std::string_view key) {
    const cos::CosObject* v = d.get(key);
    return v != nullptr && v->as_string() != nullptr ? cos::decode_text_string(*v->as_string()) : std::string();
  };
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(document)) {
    const cos::CosObject* annots = page.dict.get("Annots");
    const cos::ObjectRef list = annots != nullptr ? document.resolve(*annots) : nullptr;
    if (list == nullptr || list->as_array() == nullptr) continue;
    for (const cos::CosObject& element : *list->as_array()) {
      const cos::ObjectRef object = document.resolve(element);
      const cos::CosDictionary& d = *object->dictionary_of();
      // Pop-ups belong to their parent comment and are not counted as comments.
      if (d.get_name("Subtype") == "Popup") continue;
      std::string rect;
      // XFDF writes a rectangle normalised, as viewers read it.
      if (const cos::CosObject* r = d.get("Rect"); r != nullptr && r->as_array()->size() == 4) {
        const auto n = [&](std::size_t i) { return (*r->as_array())[i].as_number().value_or(-1); };
        // The corners are sorted, so [110 40 10 20] and [10 20 110 40] give the same text.
        for (const double v : {std::min(n(0), n(2)), std::min(n(1), n(3)), std::max(n(0), n(2)), std::max(n(1), n(3))})
          rect += std::to_string(v) + " ";
      }
      std::string reply_to;
      if (const cos::CosObject* irt = d.get("IRT")) {
        // Follows the reference to the target and notes its name: for the reply r1 this is c1.
        reply_to = text(*document.resolve(*irt)->dictionary_of(), "NM");
      }
      out.push_back({std::string(*d.get_name("Subtype")), rect, text(d, "Contents"), text(d, "T"), reply_to});
    }
  }
  return out;
}

// Checks both annotations in full. The rectangle is written with sorted corners, while the coords
// keep their order. The one-component colour 0.5 becomes #808080, and the flag value 6 becomes
// "hidden,print". The pop-up appears inside its highlight and not as an element of its own. The
// carriage return is written as a character reference, since an XML parser would turn a raw one
// into a line feed.
TEST(CommentExport, XfdfElementsAsOtherProgramsReadThem) {
  std::string out;
  const std::string file = text_of(XfdfExport(commented_document(), true, false, "c.pdf"));
  EXPECT_NE(file.find("<annots>\n"
                      "<highlight page=\"0\" rect=\"10,20,110,40\" name=\"c1\" title=\"Ann\" flags=\"print\" "
                      "color=\"#FFFF00\" coords=\"10,40,110,40,10,20,110,20\"><contents>Hi</contents>"
                      "<popup page=\"0\" rect=\"200,200,300,300\" open=\"yes\"/></highlight>\n"
                      "<text page=\"0\" rect=\"5,5,25,25\" name=\"r1\" title=\"Bob\" icon=\"Comment\" "
                      "flags=\"hidden,print\" color=\"#808080\" inreplyto=\"c1\"><contents>a&#13;b</contents></text>\n"
                      "</annots>\n"),
            std::string::npos)
      << file;
}

// One component is a grey, three are red, green and blue, and four are converted with the last one
// as black. In [1.2 -3 0.5] the parts become 1, 0 and 0.5, which is written as #FF0080.
TEST(CommentExport, ColourComponentsClampToTheUnitRange) {
  // A real too long for a double reads as infinity; it is still an extreme value, not a missing one.
  const std::string huge(400, '9');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[" + huge + ".0 0 0]", "#FF0000"},
      {"[-" + huge + ".0 1 0]", "#00FF00"},
      {"[1.2 -3 0.5]", "#FF0080"},
      {"[0 0 0 -" + huge + ".0]", "#FFFFFF"},
      {"[" + huge + ".0]", "#FFFFFF"},
      // (1 - inf) x (1 - 1) has no value at all: not a number gives 0.
      {"[" + huge + ".0 0 0 1]", "#000000"},
  };
  for (const auto& [components, colour] : cases) {
    const std::string file = text_of(
        XfdfExport(test::two_page_document(
                       "[]", "[6 0 R]", {"<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] /C " + components + " >>"}),
                   true, false, "c.pdf"));
    EXPECT_NE(file.find("color=\"" + colour + "\""), std::string::npos) << components << "\n" << file;
  }
}

TEST(CommentImport, XfdfAndFdfCommentsComeBackIntoACleanCopy) {
  const auto expected = comment_facts(commented_document());
  // The source has three annotations, but the pop-up is left out of the facts.
  ASSERT_EQ(expected.size(), 2U);
  for (const bool fdf : {false, true}) {
    const auto bytes = fdf ? FdfExport(commented_document(), true, true, "c.pdf")
                           : XfdfExport(commented_document(), true, true, "c.pdf");
    // The target has two pages and no annotations, so what is found later came from the import.
    cos::CosDocument clean = test::two_page_document("[]", "[]", {});
    const auto report = FormDataImport(clean, bytes);
    ASSERT_TRUE(report.has_value()) << fdf << ": " << report.error().message();
    // The pop-up is added along with its highlight but does not raise the count.
    EXPECT_EQ(report->comments_added, 2U);
    EXPECT_EQ(comment_facts(clean), expected) << fdf;
    // Importing again replaces the named comments instead of doubling them.
    ASSERT_TRUE(FormDataImport(clean, bytes).has_value());
    EXPECT_EQ(comment_facts(clean), expected) << fdf;
  }
}

// Puts unusual spellings on a highlight and unusable ones on a circle. The capital letter in
// Highlight must not matter.
TEST(CommentImport, XfdfAttributeSyntaxes) {
  cos::CosDocument document = test::two_page_document("[]", "[]", {});
  const std::string xfdf =
      "<xfdf><annots><Highlight page=\"+0\" rect=\"1;2 3,4\" flags=\"Print, hidden\" color=\" ff0000 \" "
      "opacity=\"1.5\" width=\"-2\" head=\"OpenArrow\"><contents>a\r\nb\nc</contents></Highlight>"
      "<square page=\"-0\"/><square page=\"2\"/><circle page=\"1\" rect=\"1 2 3\" flags=\"\" color=\"#ff00\" "
      "opacity=\" 0.5\"/><link page=\"0\"/></annots></xfdf>";
  const auto report = FormDataImport(document, span_of(xfdf));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  // The highlight and the circle are added. The square on "-0" has a malformed page, the one on
  // "2" lies beyond the last page, whose index is 1, and link is not among the imported kinds.
  EXPECT_EQ(report->comments_added, 2U);
  // The pages are listed after the import, so that their dictionaries include the new Annots
  // entries.
  const auto pages = pagetree::flatten_page_tree(document);
  const auto first = [&](std::size_t page) {
    const cos::ObjectRef list = document.resolve(*pages[page].dict.get("Annots"));
    return document.resolve(list->as_array()->front())->clone();
  };
  const cos::CosObject highlight = first(0);
  const cos::CosDictionary& h = *highlight.dictionary_of();
  // Semicolon, space and comma all separate numbers in a rectangle.
  EXPECT_EQ(*h.get("Rect"), cos::CosObject(cos::CosArray{1.0, 2.0, 3.0, 4.0}));
  // Print is 4 and hidden is 2, matched without regard to case or the space after the comma.
  EXPECT_EQ(h.get_integer("F"), 6);
  EXPECT_EQ(*h.get("C"), cos::CosObject(cos::CosArray{1.0, 0.0, 0.0}));
  // The opacity 1.5 is clamped to 1, and further down the width -2 becomes 0.
  EXPECT_EQ(*h.get("CA"), cos::CosObject(1.0));
  // The missing tail is filled with None beside the given head.
  EXPECT_EQ(*h.get("LE"),
            cos::CosObject(cos::CosArray{cos::CosObject::new_name("OpenArrow"), cos::CosObject::new_name("None")}));
  EXPECT_EQ(h.get("BS")->as_dictionary()->get("W")->as_number(), 0.0);
  EXPECT_EQ(cos::decode_text_string(*h.get("Contents")->as_string()), "a\rb\rc");
  const cos::CosObject circle = first(1);
  const cos::CosDictionary& c = *circle.dictionary_of();
  // Three numbers are no rectangle, so the entry is absent and not cut short or padded.
  EXPECT_EQ(c.get("Rect"), nullptr);
  // The empty flags attribute gives 0; the default "print" applies when the attribute is missing.
  EXPECT_EQ(c.get_integer("F"), 0);
  // Four hex digits are no colour.
  EXPECT_EQ(c.get("C"), nullptr);
  // Leading white space makes the opacity unreadable, although the highlight's colour was accepted
  // with spaces around it.
  EXPECT_EQ(c.get("CA"), nullptr);
}

// Element names are compared without their namespace prefix, annotations and their children
// included, as they are for the root and the fields.
TEST(CommentImport, PrefixedXfdfElementsAreRead) {
  cos::CosDocument document = test::two_page_document("[]", "[]", {});
  const std::string xfdf =
      "<x:xfdf xmlns:x=\"http://ns.adobe.com/xfdf/\"><x:annots>"
      "<x:ink page=\"0\" rect=\"1 2 30 40\"><x:contents>note</x:contents>"
      "<x:inklist><x:gesture>1,2;30,40</x:gesture></x:inklist><x:popup page=\"0\" rect=\"50 50 90 90\"/></x:ink>"
      "</x:annots></x:xfdf>";
  const auto report = FormDataImport(document, span_of(xfdf));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  // One comment is counted, while the page's list below has two entries, because the pop-up is
  // listed there too.
  EXPECT_EQ(report->comments_added, 1U);
  const auto pages = pagetree::flatten_page_tree(document);
  const cos::ObjectRef list = document.resolve(*pages[0].dict.get("Annots"));
  ASSERT_EQ(list->as_array()->size(), 2U) << "the ink comment and its pop-up";
  const cos::CosObject ink = document.resolve(list->as_array()->front())->clone();
  const cos::CosDictionary& d = *ink.dictionary_of();
  EXPECT_EQ(d.get_name("Subtype"), "Ink");
  EXPECT_EQ(cos::decode_text_string(*d.get("Contents")->as_string()), "note");
  ASSERT_NE(d.get("InkList"), nullptr);
  // The two points of the gesture end up in one flat array inside the outer list.
  EXPECT_EQ(*d.get("InkList"), cos::CosObject(cos::CosArray{cos::CosArray{1.0, 2.0, 30.0, 40.0}}));
  EXPECT_NE(d.get("Popup"), nullptr);
}

}  // namespace
}  // namespace quirelet::xfdf
