/*
 * Checks that field values are written into datasets text by editing only the bytes concerned.
 * Entries pair a path with a value, go in as batches, and come back as the new text, or as nothing
 * when there is no change to make or the text can't be used. Problems are collected in the
 * notices, whose exact wording and order the tests compare.
 */
#include "quirelet/xfa/data_writer.hpp"

#include <gtest/gtest.h>

namespace quirelet::xfa {
namespace {

// The line breaks and the space are part of the check: they have to come out as they went in.
const std::string kOpen = "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">\n <xfa:data>";
const std::string kClose = "</xfa:data>\n</xfa:datasets>";

XfaDataEntry entry(std::string path, std::string value, bool create_only = false) {
  // The steps have to be parsed before path is moved into the entry.
  auto steps = parse_som_path(path);
  return {std::move(path), std::move(steps), std::move(value), create_only};
}

// The false says that the text is a datasets packet and not a whole XDP.
std::optional<std::string> write(const std::string& text, std::vector<XfaDataEntry> entries, XfaNotices& notices) {
  return write_xfa_data_batches(text, false, {XfaDataBatch::Write{std::move(entries)}}, notices);
}

// The self-closed <name/> has to be opened to take its value, while the odd spacing and quotes of
// form1's attributes stay. A carriage return is written as a character reference because an XML
// reader would otherwise turn it into a line feed.
TEST(XfaDataWriter, SplicesValuesKeepingEveryOtherByte) {
  const std::string text = kOpen +
                           "<!-- kept -->\n  <form1 a='1'  b=\"2\">\n    <name/>\n    <last k=\"v\">Bob</last>\n"
                           "    <same>x</same>\n  </form1>" +
                           kClose;
  XfaNotices notices;
  const auto out = write(
      text, {entry("form1.name", "Ann"), entry("form1.last", "<A&B \"q\" 'x'\r>"), entry("form1.same", "x")}, notices);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, kOpen +
                      "<!-- kept -->\n  <form1 a='1'  b=\"2\">\n    <name>Ann</name>\n    <last k=\"v\">&lt;A&amp;B "
                      "&quot;q&quot; 'x'&#xD;&gt;</last>\n    <same>x</same>\n  </form1>" +
                      kClose);
  EXPECT_TRUE(notices.empty());
  XfaNotices none;
  // The value is already there, so no edit is left and no text comes back.
  EXPECT_FALSE(write(*out, {entry("form1.same", "x")}, none));
}

// New elements go to the end of their parent, without indentation. item[3] with two items present
// needs an empty third one before it. "1st field" is no XML name and becomes "_1st_field", and the
// missing element with an empty value is not created.
TEST(XfaDataWriter, CreatesMissingElementsCompactly) {
  const std::string text = kOpen + "<form1><item>1</item><item>2</item></form1>" + kClose;
  XfaNotices notices;
  const auto out = write(text,
                         {entry("form1.address.city", "Rome"), entry("form1.item[3]", "4"),
                          entry("form1.1st field", "z"), entry("form1.empty", "")},
                         notices);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out,
            kOpen +
                "<form1><item>1</item><item>2</item><address><city>Rome</city></address><item></item><item>4</item>"
                "<_1st_field>z</_1st_field></form1>" +
                kClose);
}

// One notice is given per kind of problem, not per field, and it lists at most five paths before
// the ellipsis. The second entry for form1.v is dropped, so the first value, without its control
// character, is what stays.
TEST(XfaDataWriter, ReportsWhatItCannotWrite) {
  const std::string text = kOpen + "<form1><s><t>1</t></s><v>a</v></form1>" + kClose;
  XfaNotices notices;
  std::vector<XfaDataEntry> entries = {entry("form1.s", "2"), entry("form1.v", "b\x07"), entry("form1.v", "c")};
  for (int i = 0; i < 7; ++i) {
    XfaDataEntry deep = entry("form1.deep" + std::to_string(i), "x");
    // The first two steps remain and 68 steps named z follow, which makes the path 70 deep.
    deep.steps.resize(70, SomPathStep{"z", 0});
    entries.push_back(deep);
  }
  const auto out = write(text, entries, notices);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, kOpen + "<form1><s><t>1</t></s><v>b</v></form1>" + kClose);
  EXPECT_EQ(notices, (XfaNotices{
                         "XFA data not written for fields whose data node holds structured content: form1.s",
                         "Characters XML can't hold were left out of the XFA data of: form1.v",
                         "XFA data not written for fields whose data path is too deep or repeats too often: "
                         "form1.deep0, form1.deep1, form1.deep2, form1.deep3, form1.deep4, …",
                         "XFA data not written for fields bound to the same data node as another field",
                     }));
}

TEST(XfaDataWriter, HandlesIndexLimitsAndCreateOnly) {
  const std::string text = kOpen + "<form1><k>keep</k></form1>" + kClose;
  XfaNotices notices;
  // Index 10000 is the last one accepted here, whereas ensure_data_path() already refuses it.
  EXPECT_TRUE(write(text, {entry("form1.r[10000]", "x")}, notices));
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(write(text, {entry("form1.r[10001]", "x")}, notices));
  EXPECT_EQ(notices.size(), 1u);
  XfaNotices quiet;
  // A create-only entry leaves the existing "keep" alone but does create the missing n, even
  // though its value is empty.
  const auto created = write(text, {entry("form1.k", "", true), entry("form1.n", "", true)}, quiet);
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, kOpen + "<form1><k>keep</k><n></n></form1>" + kClose);
}

// The line break and indentation in front of the removed item go with it, so no blank line is
// left. Removing a path that does not exist gives no text.
TEST(XfaDataWriter, RemovesNodesWithTheirIndentation) {
  const std::string text = kOpen + "\n  <form1>\n    <item>a</item>\n    <item>b</item>\n  </form1>" + kClose;
  XfaNotices notices;
  const auto out = write_xfa_data_batches(text, false, {XfaDataBatch::Remove{{{"form1", 0}, {"item", 1}}}}, notices);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, kOpen + "\n  <form1>\n    <item>a</item>\n  </form1>" + kClose);
  EXPECT_FALSE(write_xfa_data_batches(text, false, {XfaDataBatch::Remove{{{"nothing", 0}}}}, notices));
}

// The new data element takes over the prefix of its datasets parent, here "dd".
TEST(XfaDataWriter, AddsADataElementAndReadsUndeclaredPrefixes) {
  XfaNotices notices;
  const auto added =
      write("<dd:datasets xmlns:dd=\"http://www.xfa.org/schema/xfa-data/1.0/\"/>", {entry("a", "1")}, notices);
  ASSERT_TRUE(added);
  EXPECT_EQ(*added,
            "<dd:datasets xmlns:dd=\"http://www.xfa.org/schema/xfa-data/1.0/\"><dd:data><a>1</a></dd:data>"
            "</dd:datasets>");
  // With an undeclared prefix and two roots, this text would not get through XmlDocument::parse()
  // as it stands. It is read all the same, and the result shows no added declaration or wrapper.
  const auto wrapped =
      write("<xfa:datasets><xfa:data><a>0</a></xfa:data></xfa:datasets><extra/>", {entry("a", "1")}, notices);
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(*wrapped, "<xfa:datasets><xfa:data><a>1</a></xfa:data></xfa:datasets><extra/>");
  EXPECT_TRUE(notices.empty());
}

// An unreadable text and one without a datasets element both give no result, but each has its own
// notice.
TEST(XfaDataWriter, RefusesWhatItCannotRead) {
  XfaNotices notices;
  EXPECT_FALSE(write("<!DOCTYPE x><datasets><data/></datasets>", {entry("a", "1")}, notices));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].starts_with("The XFA data could not be read (")) << notices[0];
  notices.clear();
  EXPECT_FALSE(write("<other/>", {entry("a", "1")}, notices));
  EXPECT_EQ(notices, (XfaNotices{"The XFA datasets packet holds no datasets element; the field values were not "
                                 "written to it"}));
}

// With the flag set, a missing datasets element is added as the last child of the XDP root and
// declares its own namespace.
TEST(XfaDataWriter, AddsDatasetsToAWholeXdp) {
  XfaNotices notices;
  const auto out = write_xfa_data_batches("<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template/></xdp:xdp>", true,
                                          {XfaDataBatch::Write{{entry("f.a", "1")}}}, notices);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out,
            "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template/><xfa:datasets "
            "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><f><a>1</a></f></xfa:data>"
            "</xfa:datasets></xdp:xdp>");
}

}  // namespace
}  // namespace quirelet::xfa
