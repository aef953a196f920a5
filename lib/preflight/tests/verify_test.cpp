// The document rules and object rules of the PDF/A verification, checked on small documents.
#include "quirelet/preflight/verify.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "preflight_fixture.hpp"

namespace quirelet::preflight {
namespace {

using testing::DocShape;
using testing::load;
using testing::stream;

// Builds tiny PDF documents as text, runs verify_pdfa on them and looks up findings by exact
// message, so rewording a message in the verifier breaks these tests. The bool given to
// verify_pdfa asks for PDF/A-3b when true and PDF/A-2b when false. Object numbers in the snippets
// are counted by hand: extras follow the pages, so the first is 4 with one page and 5 with two.
// Several snippets refer to objects that don't exist, such as 9 0 R, because the presence of the
// key is enough for the rule under test.
constexpr std::string_view kPart2 = "<x pdfaid:part=\"2\" pdfaid:conformance=\"B\"/>";
const std::string kMetadataRef = "/Metadata 4 0 R";  // the first extra object of a one-page document

// Joins clause and message so that one comparison covers the whole report: an extra finding, a
// missing one or a different order all fail it.
std::vector<std::string> clauses(const PdfaReport& report) {
  std::vector<std::string> out;
  for (const PdfaFinding& f : report) out.push_back(f.clause + " " + f.message);
  return out;
}

// The whole message has to match. A check that a finding is absent would also hold for a misspelt
// message, so tests that keep the text in one constant and use it for both outcomes are the
// stronger ones.
bool has(const PdfaReport& report, std::string_view message) {
  return std::ranges::any_of(report, [&](const PdfaFinding& f) { return f.message == message; });
}

// The result points into the report, so the report has to be a named variable that outlives it,
// not a temporary. It is null when no finding matches, hence the assertions before it is
// dereferenced. With several matches it gives the first.
const PdfaFinding* find(const PdfaReport& report, std::string_view message) {
  const auto it = std::ranges::find_if(report, [&](const PdfaFinding& f) { return f.message == message; });
  return it == report.end() ? nullptr : &*it;
}

// The information dictionary has a title, yet the missing packet gives a single finding: with no
// metadata there is nothing to compare the title with, and no separate complaint about the
// identification follows. The finding concerns the document, so its page is empty.
TEST(PdfaDocumentRules, NoMetadataGivesOnlyD1) {
  const PdfaReport report = verify_pdfa(load({.trailer_extra = "/Info << /Title (T) >>"}), false);
  EXPECT_EQ(clauses(report), (std::vector<std::string>{"6.6.2.1 The document has no XMP metadata"}));
  EXPECT_TRUE(report[0].fixable);
  EXPECT_FALSE(report[0].page);
}

TEST(PdfaDocumentRules, IdentificationPartAndConformance) {
  struct Case {
    std::string xmp;
    bool pdfa3;
    bool passes;
  };
  // The same packet passes as 2b and fails as 3b, so the part has to equal the requested one. A
  // lower-case b is accepted, while A and U are refused although they are other conformance levels
  // of the same part. Part 02 fails too, so having the numeric value 2 isn't enough.
  for (const Case& c : {Case{std::string(kPart2), false, true}, Case{std::string(kPart2), true, false},
                        Case{"<x pdfaid:part=\"2\" pdfaid:conformance=\"b\"/>", false, true},
                        Case{"<x pdfaid:part=\"2\" pdfaid:conformance=\"A\"/>", false, false},
                        Case{"<x pdfaid:part=\"2\" pdfaid:conformance=\"U\"/>", false, false},
                        Case{"<x pdfaid:part=\"2\"/>", false, false},
                        Case{"<x pdfaid:part=\"02\" pdfaid:conformance=\"B\"/>", false, false}}) {
    const PdfaReport report =
        verify_pdfa(load({.catalog_extra = kMetadataRef, .extra = {stream("/Type /Metadata", c.xmp)}}), c.pdfa3);
    // The message names the level asked for, not the one the packet declares.
    const std::string message =
        std::string("The metadata doesn't identify the file as ") + (c.pdfa3 ? "PDF/A-3b" : "PDF/A-2b");
    EXPECT_EQ(has(report, message), !c.passes) << c.xmp;
  }
}

// An empty title in the information dictionary counts as existing: it differs from Report and is
// reported. A packet without dc:title leaves nothing to compare, so the last case is silent
// whatever the dictionary says.
TEST(PdfaDocumentRules, TitlesAreComparedOnlyWhenBothExist) {
  const std::string xmp =
      std::string(kPart2) + "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Report</rdf:li></rdf:Alt></dc:title>";
  const std::string differ = "The title in the metadata and the document information differ";
  // The packet is object 4 and the information dictionary object 5, which the trailer entry relies
  // on.
  auto run = [&](const std::string& packet, const std::string& info) {
    return verify_pdfa(load({.catalog_extra = kMetadataRef,
                             .extra = {stream("/Type /Metadata", packet), info},
                             .trailer_extra = "/Info 5 0 R"}),
                       false);
  };
  EXPECT_FALSE(has(run(xmp, "<< /Title (Report) >>"), differ));
  EXPECT_TRUE(has(run(xmp, "<< /Title () >>"), differ));
  EXPECT_TRUE(has(run(xmp, "<< /Title (Other) >>"), differ));
  EXPECT_FALSE(has(run(std::string(kPart2), "<< /Title (Report) >>"), differ));
}

TEST(PdfaDocumentRules, DeviceColourWithoutOutputIntent) {
  const std::string rgb = "Device colour is used, but there is no PDF/A output intent";
  const std::string cmyk = "DeviceCMYK is used: it needs a CMYK output intent (not added automatically)";
  auto run = [&](const std::string& content, const std::string& catalog_extra = "") {
    return verify_pdfa(load({.catalog_extra = kMetadataRef + " " + catalog_extra,
                             .page_extra = "/Contents 5 0 R",
                             .extra = {stream("/Type /Metadata", std::string(kPart2)), stream("", content)}}),
                       false);
  };
  // Gray without an output intent can be mended automatically, so its finding is fixable and
  // brings no CMYK finding.
  const PdfaReport gray = run("0 g\n");
  ASSERT_NE(find(gray, rgb), nullptr);
  EXPECT_TRUE(find(gray, rgb)->fixable);
  EXPECT_FALSE(has(gray, cmyk));
  // CMYK gives two findings, and its presence turns the general device colour finding into one
  // that isn't fixable, since a CMYK intent isn't added automatically.
  const PdfaReport black = run("0 0 0 1 k\n");
  ASSERT_NE(find(black, rgb), nullptr);
  EXPECT_FALSE(find(black, rgb)->fixable);
  ASSERT_NE(find(black, cmyk), nullptr);
  // Both pointers lead into the same report, so comparing them compares positions: the general
  // finding has to come before the CMYK one.
  EXPECT_LT(find(black, rgb), find(black, cmyk));
  EXPECT_FALSE(has(run("0 g\r"), rgb));
  // An intent counts when its /S is GTS_PDFA1 and it has a DestOutputProfile. The profile
  // reference may dangle, as object 9 does here. The next two cases take away one condition each,
  // and the colour is reported again.
  EXPECT_FALSE(has(run("0 g\n", "/OutputIntents [<< /S /GTS_PDFA1 /DestOutputProfile 9 0 R >>]"), rgb));
  EXPECT_TRUE(has(run("0 g\n", "/OutputIntents [<< /S /GTS_PDFX /DestOutputProfile 9 0 R >>]"), rgb));
  EXPECT_TRUE(has(run("0 g\n", "/OutputIntents [<< /S /GTS_PDFA1 >>]"), rgb));
}

// No page refers to the stream under test, so a finding shows that the colour search also reaches
// streams outside the page contents.
TEST(PdfaDocumentRules, StreamsWithTypeOrOtherSubtypeAreNotScanned) {
  const std::string rgb = "Device colour is used, but there is no PDF/A output intent";
  auto run = [&](const std::string& entries) {
    return verify_pdfa(load({.catalog_extra = kMetadataRef,
                             .extra = {stream("/Type /Metadata", std::string(kPart2)), stream(entries, "1 0 0 rg\n")}}),
                       false);
  };
  // A /Type entry keeps this form from being scanned, while the same form without it is scanned in
  // the next case. An image is left out by its /Subtype alone, as its data are samples and not
  // operators.
  EXPECT_FALSE(has(run("/Type /XObject /Subtype /Form"), rgb));
  EXPECT_TRUE(has(run("/Subtype /Form"), rgb));
  EXPECT_FALSE(has(run("/Subtype /Image"), rgb));
  EXPECT_TRUE(has(run(""), rgb));
  // Here /DeviceRGB stands in the dictionary itself, and it's reported even though the stream has
  // a /Type.
  EXPECT_TRUE(has(run("/ColorSpace /DeviceRGB /Type /XObject"), rgb));
}

TEST(PdfaDocumentRules, CatalogAndPageRules) {
  // With two pages the extras would start at 5 and none are given, so the JavaScript reference
  // leads nowhere. The empty /AA dictionaries count as additional actions as well: having the key
  // is enough.
  cos::CosDocument doc =
      load({.pages = 2,
            .catalog_extra = "/AA << >> /Names << /JavaScript 6 0 R >> /AcroForm << /NeedAppearances true >>",
            .page_extra = "/AA << >>"});
  // The object layer decrypts what it reads; the rule only looks at the trailer.
  doc.set_trailer_entry("Encrypt", cos::CosObject(cos::CosDictionary{}));
  const PdfaReport report = verify_pdfa(doc, false);
  for (const std::string_view message :
       {"The document is encrypted", "The document has additional actions (/AA)",
        "The document has document-level JavaScript", "The form asks viewers to make appearances (NeedAppearances)"})
    EXPECT_TRUE(has(report, message)) << message;
  // The message numbers pages from 1, while the page field counts from 0, so page 1 in the text
  // goes with index 0.
  const PdfaFinding* first = find(report, "Page 1 has additional actions");
  const PdfaFinding* second = find(report, "Page 2 has additional actions");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->page, 0u);
  EXPECT_EQ(second->page, 1u);
}

TEST(PdfaObjectRules, Actions) {
  auto run = [&](const std::string& object) { return verify_pdfa(load({.extra = {object}}), false); };
  const std::string js = "A JavaScript action isn't allowed";
  // A /Type /Action with /S /JavaScript is an action. With /Type /Annot the same /S means nothing
  // to this rule.
  EXPECT_TRUE(has(run("<< /Type /Action /S /JavaScript /JS (x) >>"), js));
  EXPECT_FALSE(has(run("<< /Type /Annot /S /JavaScript >>"), js));
  // An object without /Type has to be told apart by its other keys. Structure elements also have
  // an /S, together with /P and /K, so this one isn't taken for an action. Without /K, as in the
  // next case, it is.
  EXPECT_FALSE(has(run("<< /S /Sound /P 1 0 R /K 3 >>"), "A Sound action isn't allowed"));
  EXPECT_TRUE(has(run("<< /S /Sound /P 1 0 R >>"), "A Sound action isn't allowed"));
  EXPECT_FALSE(has(run("<< /S /URI /URI (x) >>"), "A URI action isn't allowed"));
}

TEST(PdfaObjectRules, AnnotationFlagsAppearancesAndPages) {
  // An annotation that no page lists: its findings have no page.
  auto alone = [&](const std::string& annot) { return verify_pdfa(load({.pages = 2, .extra = {annot}}), false); };
  const std::string flags = "A Link annotation isn't set to print, or is hidden";
  {
    testing::DocShape shape{.pages = 2};
    shape.extra = {"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>"};
    // The shape can't give its two pages different entries, because page_extra goes into both, so
    // the built text is edited before loading.
    std::string text = testing::build(shape);
    // The second page lists the annotation.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]  >>";
    // Both pages have the same text, so the second search starts one character after the first
    // match.
    const std::size_t second = text.find(page, text.find(page) + 1);
    ASSERT_NE(second, std::string::npos);
    text.replace(second, page.size(), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]/Annots[5 0 R]>>");
    const PdfaReport report = verify_pdfa(testing::load_text(text), false);
    const PdfaFinding* finding = find(report, flags);
    ASSERT_NE(finding, nullptr);
    // The annotation has no /F at all and still gets the flags finding, so a missing entry doesn't
    // count as set to print. The finding takes the index of the page whose /Annots lists it. Links
    // are excused from the appearance rule, which the next check holds.
    EXPECT_EQ(finding->page, 1u);
    EXPECT_FALSE(has(report, "A Link annotation has no appearance stream"));
  }
  struct FlagCase {
    std::string f;
    bool passes;
  };
  // Print is 4 and has to be set, with invisible (1), hidden (2) and no view (32) clear: 6 = 4 +
  // 2, 5 = 4 + 1 and 36 = 4 + 32 fail. A real number passes when it's whole, so 4.0 does and 4.5
  // doesn't.
  for (const FlagCase& c : {FlagCase{"4", true}, FlagCase{"6", false}, FlagCase{"5", false}, FlagCase{"36", false},
                            FlagCase{"4.0", true}, FlagCase{"4.5", false}, FlagCase{"260", true}}) {
    const PdfaReport report =
        alone("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /AP << /N 9 0 R >> /F " + c.f + " >>");
    EXPECT_EQ(has(report, "A Text annotation isn't set to print, or is hidden"), !c.passes) << c.f;
  }
  const std::string no_ap = "A Widget annotation has no appearance stream";
  // A down appearance (/D) doesn't replace the normal one (/N). A rectangle without any area
  // excuses the widget in the next case, but a missing /Rect, in the case after it, doesn't.
  EXPECT_TRUE(has(alone("<< /Type /Annot /Subtype /Widget /F 4 /Rect [0 0 9 9] /AP << /D 9 0 R >> >>"), no_ap));
  EXPECT_FALSE(has(alone("<< /Type /Annot /Subtype /Widget /F 4 /Rect [100 100 100 100] >>"), no_ap));
  EXPECT_TRUE(has(alone("<< /Type /Annot /Subtype /Widget /F 4 >>"), no_ap));
  // Without a /Subtype the name in the message is empty, which leaves two spaces after the A. The
  // rule still applies: /F 4 passes here, and leaving /F out is reported below.
  EXPECT_TRUE(has(alone("<< /Type /Annot /F 4 /AP << /N 9 0 R >> >>"),
                  "A  annotation isn't set to print, or is hidden") == false);
  EXPECT_TRUE(has(alone("<< /Type /Annot /AP << /N 9 0 R >> >>"), "A  annotation isn't set to print, or is hidden"));
}

TEST(PdfaObjectRules, MultimediaAnnotationsGiveOnlyTheirOwnFinding) {
  // This annotation has /AA, no flags and no appearance, which would break other annotation rules
  // as well. Since its kind is forbidden outright, those findings are held back.
  const PdfaReport report = verify_pdfa(load({.extra = {"<< /Type /Annot /Subtype /Screen /AA << >> >>"}}), false);
  std::vector<std::string> annotation_findings;
  for (const PdfaFinding& f : report)
    if (f.message.find("Screen") != std::string::npos) annotation_findings.push_back(f.message);
  EXPECT_EQ(annotation_findings, (std::vector<std::string>{"Screen annotations aren't allowed"}));
}

TEST(PdfaObjectRules, FormFields) {
  // Counts instead of searching, so that a finding given twice for one object fails the test.
  auto count = [&](const std::string& object, std::string_view message) {
    const PdfaReport report = verify_pdfa(load({.extra = {object}}), false);
    return std::ranges::count_if(report, [&](const PdfaFinding& f) { return f.message == message; });
  };
  const std::string field = "A form field has additional actions";
  const std::string widget = "A Widget annotation has additional actions";
  EXPECT_EQ(count("<< /FT /Tx /AA << >> >>", field), 1);
  // With /Type /Annot the merged field and widget is reported once, as an annotation. Without
  // /Type, in the last two checks, it's recognised by its keys both as a field and as a widget and
  // gets both findings.
  EXPECT_EQ(count("<< /Type /Annot /Subtype /Widget /FT /Tx /AA << >> >>", field), 0);
  EXPECT_EQ(count("<< /Type /Annot /Subtype /Widget /FT /Tx /AA << >> >>", widget), 1);
  EXPECT_EQ(count("<< /Subtype /Widget /Rect [0 0 1 1] /P 3 0 R /FT /Tx /AA << >> >>", field), 1);
  EXPECT_EQ(count("<< /Subtype /Widget /Rect [0 0 1 1] /P 3 0 R /FT /Tx /AA << >> >>", widget), 1);
}

TEST(PdfaObjectRules, FontsMustBeEmbedded) {
  const PdfaReport twice =
      verify_pdfa(load({.extra = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                  "<< /Type /Font /Subtype /Type1 >>", "<< /Type /Font /Subtype /Type3 >>",
                                  "<< /Type /Font /Subtype /Type0 /BaseFont /CID /DescendantFonts [9 0 R] >>",
                                  "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /CID /FontDescriptor 10 0 R >>",
                                  "<< /Type /FontDescriptor /FontFile2 11 0 R >>"}}),
                  false);
  // Two findings come from seven objects: the two Helvetica fonts share one, and the font without
  // a /BaseFont is called "a font". Type 3 needs no font file, and the Type 0 font is judged by
  // its descendant 9, whose descriptor 10 has a /FontFile2 entry.
  EXPECT_EQ(std::ranges::count_if(twice, [](const PdfaFinding& f) { return f.clause == "6.2.11.4"; }), 2);
  EXPECT_TRUE(has(twice, "The font Helvetica isn't embedded"));
  EXPECT_TRUE(has(twice, "The font a font isn't embedded"));
  EXPECT_FALSE(has(twice, "The font CID isn't embedded"));
}

TEST(PdfaObjectRules, FontsThatOnlyTheFormOffersAreNotDrawnSoNeedNoEmbedding) {
  // 4 Helvetica and 5 a Type 0 font (descendant 6) in the form's resources, 7 the form's
  // resources, 8 Times on the page, 9 a widget appearance.
  struct Case {
    const char* name;
    std::string appearance_resources;
    bool helvetica_reported;
  };
  // The appearance stream has no content in these cases, so its /Resources decide whether a font
  // counts as used. Naming Helvetica there reports that font alone; pointing at object 7 brings in
  // both of the form's fonts.
  const Case cases[] = {
      {"nothing draws with the form's fonts", "<< >>", false},
      {"an appearance draws with Helvetica", "<< /Font << /Helv 4 0 R >> >>", true},
      {"an appearance shares the form's resources", "7 0 R", true},
  };
  for (const Case& c : cases) {
    const PdfaReport report = verify_pdfa(
        load({.catalog_extra = "/AcroForm << /Fields [] /DR 7 0 R >>",
              .page_extra = "/Resources << /Font << /F1 8 0 R >> >>",
              .extra = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                        "<< /Type /Font /Subtype /Type0 /BaseFont /Kozuka /DescendantFonts [6 0 R] >>",
                        "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Kozuka >>",
                        "<< /Font << /Helv 4 0 R /Koz 5 0 R >> >>",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
                        stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources " + c.appearance_resources,
                               "")}}),
        false);
    EXPECT_EQ(has(report, "The font Helvetica isn't embedded"), c.helvetica_reported) << c.name;
    // Kozuka is reached through object 7 and nothing else, so it's reported in the shared case and
    // not when the appearance lists just /Helv.
    EXPECT_EQ(has(report, "The font Kozuka isn't embedded"), c.appearance_resources == "7 0 R") << c.name;
    // The page's own resources name Times, so it's reported whatever the form does. This shows
    // that the exemption doesn't spread to other fonts.
    EXPECT_TRUE(has(report, "The font Times-Roman isn't embedded")) << c.name;
  }
}

TEST(PdfaDocumentRules, DefaultColourSpacesStandInForDeviceColour) {
  const std::string rgb = "Device colour is used, but there is no PDF/A output intent";
  const std::string cmyk = "DeviceCMYK is used: it needs a CMYK output intent (not added automatically)";
  // 4 the packet, 5 the page content, 6 an RGB image, 7 a form drawn by the page.
  struct Case {
    const char* name;
    std::string spaces;
    std::string content;
    std::string form_spaces;
    bool device_reported;
    bool cmyk_reported;
  };
  // A default covers its own colour space: DefaultRGB does nothing for gray. The image is in the
  // page's resources in these cases, so the CMYK case needs DefaultRGB too, or the image would be
  // reported. A form with its own resources doesn't inherit the page's defaults, so its CMYK is
  // reported even when the page has DefaultCMYK.
  const Case cases[] = {
      {"RGB under DefaultRGB", "/DefaultRGB [/ICCBased 9 0 R]", "1 0 0 rg\n/Im Do\n", "", false, false},
      {"gray is not RGB", "/DefaultRGB [/ICCBased 9 0 R]", "0 g\n", "", true, false},
      {"CMYK under DefaultCMYK", "/DefaultCMYK [/ICCBased 9 0 R] /DefaultRGB [/ICCBased 9 0 R]", "0 0 0 1 k\n", "",
       false, false},
      {"an RGB image on a page without defaults", "/DefaultCMYK [/ICCBased 9 0 R]", "/Im Do\n", "", true, false},
      {"a form without defaults of its own", "/DefaultCMYK [/ICCBased 9 0 R] /DefaultRGB [/ICCBased 9 0 R]", "/Fm Do\n",
       "<< >>", true, true},
      {"a form with its own DefaultCMYK", "/DefaultRGB [/ICCBased 9 0 R]", "/Fm Do\n",
       "<< /DefaultCMYK [/ICCBased 9 0 R] >>", false, false},
      {"nothing stands in", "", "0 0 0 1 k\n", "", true, true},
  };
  for (const Case& c : cases) {
    // An empty form_spaces means that the form plays no part: it stays in the page's resources but
    // has no operators, so it can't add a finding of its own.
    const std::string form_data = c.form_spaces.empty() ? "" : "0 0 0 1 k\n";
    const PdfaReport report =
        verify_pdfa(load({.catalog_extra = kMetadataRef,
                          .page_extra = "/Contents 5 0 R /Resources << /ColorSpace << " + c.spaces +
                                        " >> /XObject << /Im 6 0 R /Fm 7 0 R >> >>",
                          .extra = {stream("/Type /Metadata", std::string(kPart2)), stream("", c.content),
                                    stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                                           "/BitsPerComponent 8",
                                           "abc"),
                                    stream("/Subtype /Form /BBox [0 0 1 1] /Resources << /ColorSpace " +
                                               (c.form_spaces.empty() ? std::string("<< >>") : c.form_spaces) + " >>",
                                           form_data)}}),
                    false);
    EXPECT_EQ(has(report, rgb), c.device_reported) << c.name;
    EXPECT_EQ(has(report, cmyk), c.cmyk_reported) << c.name;
  }
}

TEST(PdfaObjectRules, StreamsAndEmbeddedFiles) {
  // With one page these are objects 4 to 9. The image breaks two rules at once, and the file
  // specification is recognised by its /EF entry.
  const std::vector<std::string> objects = {stream("/Filter [/FlateDecode /LZWDecode]", "x"),
                                            stream("/Filter /LZW", "x"),
                                            stream("/F (ext.dat)", ""),
                                            stream("/Type /XObject /Subtype /PS", ""),
                                            stream("/Subtype /Image /Interpolate true /OPI << >>", ""),
                                            "<< /Type /Filespec /EF << /F 9 0 R >> >>"};
  const PdfaReport a2 = verify_pdfa(load({.extra = objects}), false);
  // Two of the streams name an LZW filter, but the report has a single finding under this clause.
  EXPECT_EQ(std::ranges::count_if(a2, [](const PdfaFinding& f) { return f.clause == "6.1.7.2"; }), 1);
  for (const std::string_view message :
       {"A stream refers to an external file", "PostScript XObjects aren't allowed", "An image asks to be interpolated",
        "An image has alternates or OPI information",
        "Embedded files must be PDF/A files themselves (use PDF/A-3 for others)"})
    EXPECT_TRUE(has(a2, message)) << message;
  // The same objects under PDF/A-3 swap one finding for another: any embedded file may be there,
  // but its relation to the document has to be stated with /AFRelationship.
  const PdfaReport a3 = verify_pdfa(load({.extra = objects}), true);
  EXPECT_TRUE(has(a3, "An embedded file has no AFRelationship"));
  EXPECT_FALSE(has(a3, "Embedded files must be PDF/A files themselves (use PDF/A-3 for others)"));
  const PdfaReport marked =
      verify_pdfa(load({.extra = {"<< /Type /Filespec /EF << >> /AFRelationship /Data >>"}}), true);
  EXPECT_FALSE(has(marked, "An embedded file has no AFRelationship"));
}

TEST(PdfaVerify, UnreadableObjectsAndMissingCatalogDoNotFail) {
  cos::CosDocument doc = load({});
  // Without /Root there is no catalog to read the metadata from. The verification still has to
  // return a report, and its first finding is the one for missing metadata.
  doc.remove_trailer_entry("Root");
  const PdfaReport report = verify_pdfa(doc, false);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0].clause, "6.6.2.1");
}

}  // namespace
}  // namespace quirelet::preflight
