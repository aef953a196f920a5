// What each reader accepts: text tables, XML field data, XFDF field trees and FDF field lists.
#include "quirelet/xfdf/readers.hpp"

#include <gtest/gtest.h>

#include "quirelet/xfdf/merge.hpp"
#include "xfdf_fixture.hpp"

namespace quirelet::xfdf {
namespace {

using Entries = std::vector<FieldData>;

// A failed read is recorded without ending the test and gives an empty list, so the loop in the
// caller goes on to its next case. An ASSERT macro could not be used here, since it needs a
// function returning void.
Entries text_entries(std::string_view text) {
  auto read = read_text_form_data(text);
  EXPECT_TRUE(read.has_value()) << text;
  return read ? *read : Entries{};
}

// The first line picks the separator. In the case that opens with a newline, the tab is no longer
// a separator: the blank line is skipped and "Name\tAge" becomes one name with one value. A record
// shorter than the header drops the names it does not reach ("Age" in the second case), while an
// empty cell keeps its entry with an empty string. A leading byte order mark is not part of the
// first name.
TEST(TextFormData, TabsAndCsvAsWrittenByOtherPrograms) {
  const struct {
    std::string_view text;
    Entries entries;
  } cases[] = {
      {"Name\tAge\r\nAnn\t31\r\n", {{"Name", {"Ann"}}, {"Age", {"31"}}}},
      {"Name\tAge\nAnn\n", {{"Name", {"Ann"}}}},
      {"a\t\tb\t\nx\t\ty\t\n", {{"a", {"x"}}, {"", {""}}, {"b", {"y"}}, {"", {""}}}},
      {"Name,Age\n\n\"Lee, Ann\",31\n", {{"Name", {"Lee, Ann"}}, {"Age", {"31"}}}},
      {"v\nx\"y\"z\n", {{"v", {"xyz"}}}},
      {"q\n\"say \"\"hi\"\"\"\n", {{"q", {"say \"hi\""}}}},
      {"\xEF\xBB\xBFName\tAge\nAnn\t31", {{"Name", {"Ann"}}, {"Age", {"31"}}}},
      {"\nName\tAge\nAnn\t31\n", {{"Name\tAge", {"Ann\t31"}}}},
      {"a,b\r\n1,2\r\n", {{"a", {"1"}}, {"b", {"2"}}}},
      {"a\n\"x\ny\"\n", {{"a", {"x\ny"}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(text_entries(c.text), c.entries) << c.text;
}

// Names without a record of values are refused, not returned as an empty list, and so are empty
// and blank texts.
TEST(TextFormData, WithoutAValuesRecordIsNoFormData) {
  for (const std::string_view text : {"Name\tAge", "Name\tAge\n", "Name,Age\n", "", "\n\n"}) {
    const auto read = read_text_form_data(text);
    ASSERT_FALSE(read.has_value()) << text;
    EXPECT_EQ(read.error().kind, FormDataErrorKind::NotFormData);
  }
}

TEST(XmlFieldData, OneEntryPerChildOfTheRoot) {
  // An original attribute replaces the element's name, with or without a prefix, and does so even
  // when it is empty, as the last entry shows. It carries names that XML forbids, such as "1st
  // line", which starts with a digit. Otherwise the name is the tag without its prefix, so
  // x:tagged gives "tagged". Text inside a nested element is not collected, hence the empty value
  // there, and the comment gives no entry.
  const auto read = read_xml_field_data(
      "<fields xmlns:xfdf=\"http://ns.adobe.com/xfdf-transition/\"><Name>Ann</Name>"
      "<_1st_line xfdf:original=\"1st line\">a&lt;b</_1st_line><e/><x:tagged xmlns:x=\"u\"><b>c</b></x:tagged>"
      "<!-- note --><blank original=\"\">v</blank></fields>");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, (Entries{{"Name", {"Ann"}}, {"1st line", {"a<b"}}, {"e", {""}}, {"tagged", {""}}, {"", {"v"}}}));
}

// A document type, an element left open and a second root are each refused as Unreadable. The XFDF
// reader answers NotFormData to a document type instead.
TEST(XmlFieldData, RefusesDocumentTypesAndBrokenXml) {
  for (const std::string_view text :
       {"<!DOCTYPE x [<!ENTITY a \"b\">]><x/>", "<fields><a>1</fields>", "<a></a><b></b>"}) {
    const auto read = read_xml_field_data(text);
    ASSERT_FALSE(read.has_value()) << text;
    EXPECT_EQ(read.error().kind, FormDataErrorKind::Unreadable) << text;
  }
}

TEST(XfdfFields, NestedFieldsParentsFirst) {
  // Field "c" has no value element and gives no entry. The field without a name takes its child
  // "lost" with it, and x:name does not count as a name. In "e" the empty value and the one
  // holding just an element both stay as empty strings, and the third gives "&A": both references
  // are resolved, but the CDATA text is left out.
  const auto read = read_xfdf_field_entries(
      "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields>"
      "<field name=\"a\"><value>top</value><field name=\"b\"><value>x</value><value>y</value></field>"
      "<field name=\"c\"/></field><field><field name=\"lost\"><value>1</value></field></field>"
      "<field x:name=\"p\" xmlns:x=\"u\"><value>2</value></field>"
      "<field name=\"e\"><value/><value><i>k</i></value><value>&amp;&#65;<![CDATA[<z>]]></value></field>"
      "</fields></xfdf>");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, (Entries{{"a", {"top"}}, {"a.b", {"x", "y"}}, {"e", {"", "", "&A"}}}));
}

TEST(XfdfFields, OtherRootsAreNoXfdf) {
  // Root names are case-sensitive, so "XFDF" is refused. Text that is no XML at all gets the same
  // error kind as a wrong root.
  for (const std::string_view text : {"<XFDF/>", "<fields/>", "not xml", "<!DOCTYPE xfdf><xfdf/>"}) {
    const auto read = read_xfdf_field_entries(text);
    ASSERT_FALSE(read.has_value()) << text;
    EXPECT_EQ(read.error().kind, FormDataErrorKind::NotFormData);
  }
}

// Bodies become objects 1, 2, 3 and so on in list order, and the first must be the catalog because
// /Root names object 1. Only the first line is swapped, so byte offsets written by the builder
// hold as long as its own header is also eight characters long.
std::string fdf_file(const std::vector<std::string>& bodies) {
  testing::PdfBuilder builder;
  for (const auto& body : bodies) builder.add(body);
  std::string file = builder.build("/Root 1 0 R");
  return "%FDF-1.2" + file.substr(file.find('\n'));
}

TEST(FdfFields, KidsReferencesAndValueKinds) {
  // Object 2 is a field whose name is itself a reference, to object 4, and object 3 is the second
  // value of "list". The number 7 in that list is dropped, and "n" with the number 5 keeps an
  // entry without values, whereas "c" with no /V gives none. The hex strings are UTF-16 with a
  // byte order mark and come out as UTF-8.
  const std::string file = fdf_file({
      "<< /FDF << /Fields [<< /T (a) /Kids [<< /T (b) /V (x) >> << /T (c) >>] >> 2 0 R "
      "<< /T (list) /V [(one) 3 0 R 7] >> << /T (n) /V 5 >> << /T (box) /V /Off#20it >> << /V (no name) >> "
      "<< /T <FEFF00E9> /V <FEFF00FC> >>] >> >>",
      "<< /T 4 0 R /V (via ref) >>",
      "(two)",
      "(indirect)",
  });
  const auto values = read_form_data_values(test::span_of(file));
  ASSERT_TRUE(values.has_value()) << values.error().message();
  EXPECT_EQ(*values, (Entries{{"a.b", {"x"}},
                              {"indirect", {"via ref"}},
                              {"list", {"one", "two"}},
                              {"n", {}},
                              {"box", {"Off it"}},
                              {"\xC3\xA9", {"\xC3\xBC"}}}));
}

TEST(FdfFields, DeepNestingStopsBelowThirtyThreeLevels) {
  // The loop wraps the leaf from the inside out, so 32 wrappers put it on level 33, where it is
  // still read, and 33 put it on level 34. Too deep a field is left out without an error, so the
  // read succeeds in both rounds.
  for (const int levels : {32, 33}) {
    std::string fields = "<< /T (leaf) /V (v) >>";
    for (int i = 0; i < levels; ++i) fields = "<< /T (k) /Kids [" + fields + "] >>";
    const std::string file = fdf_file({"<< /FDF << /Fields [" + fields + "] >> >>"});
    const auto values = read_form_data_values(test::span_of(file));
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->size(), levels == 32 ? 1U : 0U) << levels;
  }
}

TEST(FdfFields, MissingPiecesGiveTheirErrors) {
  // The temporary string lives until the end of this statement, long enough for the read, and the
  // error kept afterwards is compared by kind.
  const auto no_fdf = read_form_data_values(test::span_of(fdf_file({"<< /Type /Catalog >>"})));
  ASSERT_FALSE(no_fdf.has_value());
  EXPECT_EQ(no_fdf.error().kind, FormDataErrorKind::NotFormData);
  const auto junk = read_form_data_values(test::span_of("%FDF-1.2\njunk"));
  ASSERT_FALSE(junk.has_value());
  EXPECT_EQ(junk.error().kind, FormDataErrorKind::Unreadable);
}

}  // namespace
}  // namespace quirelet::xfdf
