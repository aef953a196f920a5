// The XMP layer: dates, escaping, the substring search for properties, the packet and the
// declared identification.
#include "quirelet/preflight/xmp.hpp"

#include <gtest/gtest.h>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::preflight {
namespace {

using quirelet::testing::PdfBuilder;

// Tests the XMP code from its small text functions up to whole documents: date conversion,
// escaping, property search and number parsing first, then the packet written from a document and
// the identification read back from one. The later tests build on the earlier rules, since a
// packet value is found by the substring search and its part has to parse as a small number. A
// document that fails to load marks the test as failed and is replaced by an empty one, so the
// test runs on without a crash.
cos::CosDocument load(const std::string& text) {
  auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(text)), {}, 1ULL << 30);
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().describe());
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

// A one-page document with `catalog_extra` in its catalog, `info` as its information
// dictionary (none when empty) and `metadata` as its XMP stream (none when absent).
std::string document(const std::string& info, const std::optional<std::string>& metadata,
                     const std::string& catalog_extra = "") {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + std::string(metadata ? "/Metadata 4 0 R " : "") + catalog_extra + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  // The stream is written even when metadata is absent, which keeps the information dictionary at
  // object 5. What differs is the catalog's /Metadata entry: an empty string gives a reference to
  // an empty stream, an absent value gives no reference.
  pdf.add_stream("/Type /Metadata /Subtype /XML", metadata.value_or(""));
  pdf.add(info.empty() ? "null" : info);
  return pdf.build(info.empty() ? "/Root 1 0 R" : "/Root 1 0 R /Info 5 0 R");
}

TEST(XmpDates, PdfDatesBecomeXmpDates) {
  struct Case {
    std::string_view pdf;
    std::optional<std::string_view> xmp;
  };
  // Missing parts take their lowest value, so D:2024 becomes 1 January at midnight, and a missing
  // offset becomes Z. Offset parts need two digits: +5 gives +00:00, and +053 gives +05:00 with
  // the 3 dropped. In 2024-03-05 the first hyphen is read as an offset sign, which yields -03:05.
  // Fewer than four year digits or a leading space give no date.
  for (const Case& c : {
           Case{"D:20240305143000+01'00'", "2024-03-05T14:30:00+01:00"},
           Case{"D:20240305143000-0530", "2024-03-05T14:30:00-05:30"},
           Case{"D:2024", "2024-01-01T00:00:00Z"},
           Case{"D:202403051430", "2024-03-05T14:30:00Z"},
           Case{"D:D:2024", "2024-01-01T00:00:00Z"},
           Case{"D:20240305143000Z", "2024-03-05T14:30:00Z"},
           Case{"D:2024+5", "2024-01-01T00:00:00+00:00"},
           Case{"D:2024+053", "2024-01-01T00:00:00+05:00"},
           Case{"D:2024-", "2024-01-01T00:00:00-00:00"},
           Case{"2024-03-05", "2024-01-01T00:00:00-03:05"},
           Case{"D:199", std::nullopt},
           Case{"D:", std::nullopt},
           Case{" D:2024", std::nullopt},
       }) {
    const auto got = pdf_date_to_xmp(c.pdf);
    EXPECT_EQ(got, c.xmp ? std::optional<std::string>(std::string(*c.xmp)) : std::nullopt) << c.pdf;
  }
}

TEST(XmpText, EscapingIsUndoneOnceAndLeavesApostrophes) {
  EXPECT_EQ(xml_escape("A & B <C> \"q\" it's"), "A &amp; B &lt;C&gt; &quot;q&quot; it's");
  // Unescaping makes one pass, so the &lt; that comes out of &amp;lt; isn't decoded again. Numeric
  // references such as &#38; stay as they are.
  EXPECT_EQ(xml_unescape("&amp;lt;"), "&lt;");
  EXPECT_EQ(xml_unescape("&lt;&gt;&quot;&apos;&amp;&#38;"), "<>\"'&&#38;");
}

TEST(XmpProperty, AttributeElementAndListForms) {
  EXPECT_EQ(xmp_property("<d pdfaid:part=\"3\"/>", "pdfaid:part"), "3");
  EXPECT_EQ(xmp_property("<d pdfaid:part='2'/>", "pdfaid:part"), "2");
  EXPECT_EQ(xmp_property("<pdfaid:part>3</pdfaid:part>", "pdfaid:part"), "3");
  EXPECT_EQ(xmp_property("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Report</rdf:li></rdf:Alt></dc:title>",
                         "dc:title"),
            "Report");
  // The value keeps its spaces, and parse_small_number refuses them, so a part written like this
  // isn't accepted as a declaration.
  EXPECT_EQ(xmp_property("<pdfaid:part> 2 </pdfaid:part>", "pdfaid:part"), " 2 ");
  // An unclosed attribute stops the search: the element form is not tried.
  EXPECT_EQ(xmp_property("pdfaid:part=\"2 <pdfaid:part>2</pdfaid:part>", "pdfaid:part"), std::nullopt);
  EXPECT_EQ(xmp_property("<pdfaid:part>2", "pdfaid:part"), std::nullopt);
  // The element form needs the bare tag: with an attribute inside, the start tag isn't matched.
  EXPECT_EQ(xmp_property("<pdfaid:part x=\"1\">2</pdfaid:part>", "pdfaid:part"), std::nullopt);
  EXPECT_EQ(xmp_property("<dc:title><rdf:li>open</dc:title>", "dc:title"), std::nullopt);
  EXPECT_EQ(xmp_property("", "dc:title"), std::nullopt);
}

TEST(XmpProperty, SmallNumbers) {
  // The range is 0 to 255, with an optional plus sign and leading zeros. Spaces, trailing letters
  // and numbers too long for an integer give no value instead of a shortened one.
  EXPECT_EQ(parse_small_number("2"), 2);
  EXPECT_EQ(parse_small_number("+255"), 255);
  EXPECT_EQ(parse_small_number("007"), 7);
  for (const std::string_view bad : {"", "+", "-", "-1", "256", " 2", "2 ", "1000000000000000000000", "2b"})
    EXPECT_EQ(parse_small_number(bad), std::nullopt) << bad;
}

TEST(XmpPacket, CarriesIdentificationAndInformation) {
  const cos::CosDocument doc =
      load(document("<< /Title (A & B <C>) /Author (Ann, Bob) /CreationDate (D:20240305143000+01'00') /ModDate (D:19) "
                    "/Keywords () >>",
                    std::nullopt));
  const std::string packet = format_xmp_packet(doc, 3);
  EXPECT_TRUE(packet.starts_with("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"));
  EXPECT_TRUE(packet.ends_with("</x:xmpmeta>\n<?xpacket end=\"w\"?>"));
  // The identification lines start at the margin, while the information lines are indented by
  // three spaces. The next test relies on that difference.
  EXPECT_NE(packet.find("\n<pdfaid:part>3</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"),
            std::string::npos);
  EXPECT_NE(packet.find("\n   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">A &amp; B &lt;C&gt;</rdf:li>"),
            std::string::npos);
  // The author string becomes a single list item: the comma doesn't split it into two names.
  EXPECT_NE(packet.find("<dc:creator><rdf:Seq><rdf:li>Ann, Bob</rdf:li></rdf:Seq></dc:creator>"), std::string::npos);
  EXPECT_NE(packet.find("<xmp:CreateDate>2024-03-05T14:30:00+01:00</xmp:CreateDate>"), std::string::npos);
  // D:19 has too few digits for a year, so the whole element is left out. The empty keywords are
  // dropped in the same way.
  EXPECT_EQ(packet.find("ModifyDate"), std::string::npos);
  EXPECT_EQ(packet.find("Keywords"), std::string::npos);
  EXPECT_EQ(packet.find('\r'), std::string::npos);
  // Reading the title back undoes the escaping, so writer and reader have to agree on it.
  EXPECT_EQ(xmp_property(packet, "dc:title"), "A & B <C>");
}

TEST(XmpPacket, WithoutInformationHoldsOnlyTheIdentification) {
  const std::string packet = format_xmp_packet(load(document("", std::nullopt)), 2);
  // An indented element would be an information property, so finding none shows that nothing
  // beyond the identification was written.
  EXPECT_EQ(packet.find("   <"), std::string::npos);
  EXPECT_EQ(xmp_property(packet, "pdfaid:part"), "2");
}

TEST(ConformanceIds, DeclaredPartsAndOutputIntents) {
  const cos::CosDocument doc =
      load(document("", "<x pdfaid:part=\"2\" pdfaid:conformance=\"b\" pdfuaid:part=\"1\"/>",
                    "/OutputIntents [<< /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB) >> << /S /GTS_PDFX >> 7]"));
  const ConformanceIds ids = read_conformance_ids(doc);
  ASSERT_TRUE(ids.pdfa);
  EXPECT_EQ(ids.pdfa->first, 2);
  // The packet says b, and the level is reported in upper case.
  EXPECT_EQ(ids.pdfa->second, "B");
  EXPECT_EQ(ids.pdfua, 1);
  // The list follows the array's order and isn't limited to PDF/A intents. One without an
  // identifier gives an empty string, and the 7, which is no dictionary, is skipped.
  EXPECT_EQ(ids.output_intents, (std::vector<std::string>{"sRGB", ""}));
}

TEST(ConformanceIds, BrokenOrMissingPacketsDeclareNothing) {
  // In turn: an empty packet, a part with spaces, a part above 255, an element that isn't closed,
  // and bytes that aren't valid UTF-8.
  for (const std::string& xmp :
       {std::string(), std::string("<pdfaid:part> 2 </pdfaid:part>"), std::string("<pdfaid:part>300</pdfaid:part>"),
        std::string("<x:xmpmeta><pdfaid:part>2"), std::string("\xFF\xFE<<")}) {
    const ConformanceIds ids = read_conformance_ids(load(document("", xmp)));
    EXPECT_FALSE(ids.pdfa) << xmp;
    EXPECT_FALSE(ids.pdfua) << xmp;
  }
  const cos::CosDocument empty = load(document("", std::string()));
  // An empty stream gives an empty string and a missing one gives no value, so callers can tell
  // the two apart.
  EXPECT_EQ(read_metadata_xml(empty), std::string());
  EXPECT_EQ(read_metadata_xml(load(document("", std::nullopt))), std::nullopt);
}

TEST(ConformanceIds, DirectCatalogInTheTrailerIsNoCatalog) {
  cos::CosDocument doc = load(document("", "<pdfaid:part>2</pdfaid:part>", "/OutputIntents [<< >>]"));
  const cos::CosDictionary catalog = catalog_dictionary(doc);
  // Makes sure that the copied dictionary really has the entries, since the empty results below
  // would otherwise prove nothing.
  ASSERT_TRUE(catalog.contains("Metadata"));
  // The same entries now sit directly in the trailer. The catalog has to be reached through a
  // reference, so this one is treated as absent, and neither metadata nor output intents are read
  // from it.
  doc.set_trailer_entry("Root", cos::CosObject(catalog.clone()));
  EXPECT_TRUE(catalog_dictionary(doc).empty());
  EXPECT_EQ(read_metadata_xml(doc), std::nullopt);
  EXPECT_TRUE(read_conformance_ids(doc).output_intents.empty());
}

}  // namespace
}  // namespace quirelet::preflight
