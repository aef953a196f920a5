// Conversion to PDF/A: the list of changes, the repairs of the sweeps, the objects added and
// the failures. The converted documents are verified again and checked by qpdf.
#include "quirelet/preflight/convert.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "preflight_fixture.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/preflight/srgb_profile.hpp"
#include "quirelet/preflight/sweep.hpp"
#include "quirelet/preflight/xmp.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::preflight {
namespace {

using testing::DocShape;
using testing::load;
using testing::stream;
using Changes = std::vector<std::string>;

// The reference points into the object kept alive by `held`, and the next call on the same thread
// replaces that object. Use the result before calling again, and never hold two results at once.
// An object that has no dictionary gives a shared empty one, so a lookup fails an expectation and
// doesn't dereference null.
const cos::CosDictionary& dict_of(const cos::CosDocument& doc, std::uint32_t number) {
  static thread_local cos::ObjectRef held;
  held = doc.get_object(number);
  static const cos::CosDictionary empty;
  return held->dictionary_of() != nullptr ? *held->dictionary_of() : empty;
}

TEST(PdfaConvert, CleanDocumentGetsIntentAndIdentification) {
  cos::CosDocument doc = load({});
  // Has to be read before the conversion, which uses up the next numbers for the objects it adds.
  const std::uint32_t next = doc.next_number();
  auto converted = convert_to_pdfa(doc, false);
  ASSERT_TRUE(converted) << converted.error().describe();
  EXPECT_EQ(converted->changes,
            (Changes{"Added an sRGB output intent", "Identified the file as PDF/A-2b in its XMP metadata"}));
  EXPECT_TRUE(converted->report.empty());
  // The profile takes the next free number, the metadata the one after it.
  const cos::ObjectRef profile = doc.get_object(next);
  ASSERT_NE(profile->as_stream(), nullptr);
  EXPECT_EQ(profile->as_stream()->dict.get_integer("N"), 3);
  EXPECT_EQ(profile->as_stream()->dict.get_name("Filter"), "FlateDecode");
  // A stream that fails to decode becomes empty bytes, so it shows up as a mismatch with the built
  // profile.
  EXPECT_EQ(profile->as_stream()->decode(1 << 20).value_or(cos::Bytes{}), build_srgb_profile());
  const cos::ObjectRef metadata = doc.get_object(next + 1);
  ASSERT_NE(metadata->as_stream(), nullptr);
  // The position of the keys is tested as well as their presence: Type comes first, then Subtype.
  EXPECT_EQ(metadata->as_stream()->dict.entries()[0].key, "Type");
  EXPECT_EQ(metadata->as_stream()->dict.entries()[1].key, "Subtype");
  // The packet is stored uncompressed, so it can be read from the file's bytes without a PDF
  // decoder.
  EXPECT_FALSE(metadata->as_stream()->dict.contains("Filter"));
  const ConformanceIds ids = read_conformance_ids(doc);
  EXPECT_EQ(ids.output_intents, (std::vector<std::string>{"sRGB IEC61966-2.1"}));
  ASSERT_TRUE(ids.pdfa);
  EXPECT_EQ(ids.pdfa->first, 2);

  // A second run adds only a fresh packet.
  auto again = convert_to_pdfa(doc, true);
  ASSERT_TRUE(again);
  // The list has no line about an output intent, which shows that the intent from the first run
  // was recognised and not added twice. The flag is now true, so the declared part changes from 2
  // to 3.
  EXPECT_EQ(again->changes, (Changes{"Identified the file as PDF/A-3b in its XMP metadata"}));
  EXPECT_TRUE(again->report.empty());

  // The check by qpdf is an extra: where the tool isn't installed, the expectations above still
  // run.
  if (quirelet::testing::qpdf_available()) {
    auto saved = cos::save_document(doc, {});
    ASSERT_TRUE(saved);
    const auto check = quirelet::testing::run_qpdf("--check", *saved, quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
  }
}

// With one page the page is object 3, so the extra objects start at 4: a URI action, a name tree
// shared by Dests and JavaScript, and the form.
TEST(PdfaConvert, DocumentLevelRepairsInOrder) {
  cos::CosDocument doc =
      load({.catalog_extra = "/AA << /O 4 0 R >> /OpenAction << /S /JavaScript /JS (x) >> "
                             "/Names << /Dests 5 0 R /JavaScript 5 0 R >> /AcroForm 6 0 R "
                             "/OutputIntents [<< /S /GTS_PDFX >>]",
            .page_extra = "/AA << >>",
            .extra = {"<< /S /URI /URI (u) >>", "<< /Names [] >>", "<< /Fields [] /NeedAppearances true >>"}});
  auto converted = convert_to_pdfa(doc, false);
  ASSERT_TRUE(converted) << converted.error().describe();
  // Vectors compare in order, so this fixes the sequence too: repairs at document level, then the
  // added intent and packet, then the result of the object sweep.
  EXPECT_EQ(
      converted->changes,
      (Changes{"Removed the document's additional actions", "Removed the open action",
               "Removed document-level JavaScript", "Cleared NeedAppearances", "Added an sRGB output intent",
               "Identified the file as PDF/A-2b in its XMP metadata", "1: removed forbidden or additional actions"}));
  const cos::CosDictionary catalog = catalog_dictionary(doc);
  EXPECT_FALSE(catalog.contains("AA"));
  EXPECT_FALSE(catalog.contains("OpenAction"));
  // Only the JavaScript key goes. The Names dictionary has to survive because Dests still hangs on
  // it, even though both keys point to the same object 5.
  ASSERT_NE(catalog.get("Names")->as_dictionary(), nullptr);
  EXPECT_TRUE(catalog.get("Names")->as_dictionary()->contains("Dests"));
  EXPECT_FALSE(catalog.get("Names")->as_dictionary()->contains("JavaScript"));
  const cos::CosArray* intents = catalog.get("OutputIntents")->as_array();
  ASSERT_NE(intents, nullptr);
  // A GTS_PDFX intent doesn't satisfy PDF/A, so the sRGB intent is added after it and the existing
  // one keeps its place at index 0.
  ASSERT_EQ(intents->size(), 2u);
  EXPECT_EQ((*intents)[0].dictionary_of()->get_name("S"), "GTS_PDFX");
  // The form is reached through a reference, so the change has to arrive in object 6 itself.
  EXPECT_FALSE(dict_of(doc, 6).contains("NeedAppearances"));
  EXPECT_FALSE(dict_of(doc, 3).contains("AA"));
}

TEST(PdfaConvert, OpenActionsThatStay) {
  // A destination array, a GoTo action and a reference to an object that doesn't exist. The last
  // differs from an annotation's A entry, which is removed when its target is missing.
  for (const std::string& open :
       {std::string("[3 0 R /Fit]"), std::string("<< /S /GoTo /D [3 0 R /Fit] >>"), std::string("99 0 R")}) {
    cos::CosDocument doc = load({.catalog_extra = "/OpenAction " + open});
    auto converted = convert_to_pdfa(doc, false);
    ASSERT_TRUE(converted);
    EXPECT_TRUE(catalog_dictionary(doc).contains("OpenAction")) << open;
  }
  // The action sits behind a reference here, so the conversion must resolve it before it can see
  // the Launch type.
  cos::CosDocument referenced = load({.catalog_extra = "/OpenAction 4 0 R", .extra = {"<< /S /Launch /F (x) >>"}});
  auto converted = convert_to_pdfa(referenced, false);
  ASSERT_TRUE(converted);
  EXPECT_FALSE(catalog_dictionary(referenced).contains("OpenAction"));
}

// The existing profile has four components, not three. The intent still counts as the document's
// PDF/A intent, so no sRGB intent is added beside it.
TEST(PdfaConvert, ExistingPdfaIntentIsKept) {
  cos::CosDocument doc = load({.catalog_extra = "/OutputIntents [<< /S /GTS_PDFA1 /DestOutputProfile 4 0 R >>]",
                               .extra = {stream("/N 4", "cmyk")}});
  auto converted = convert_to_pdfa(doc, false);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->changes, (Changes{"Identified the file as PDF/A-2b in its XMP metadata"}));
}

TEST(PdfaConvert, Failures) {
  cos::CosDocument no_root = load({});
  no_root.remove_trailer_entry("Root");
  auto failed = convert_to_pdfa(no_root, false);
  ASSERT_FALSE(failed);
  // The wording of both errors in this test is compared exactly, so rewording a message means
  // changing it here as well.
  EXPECT_EQ(failed.error().describe(), "syntax error at byte 0: no catalog");

  // A form reference that leads nowhere stops the conversion with an error, whereas an open action
  // that leads nowhere is left in place.
  cos::CosDocument missing_form = load({.catalog_extra = "/AcroForm 40 0 R"});
  failed = convert_to_pdfa(missing_form, false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().describe(), "object 40 0 R is not a dictionary");

  // A form without NeedAppearances needs no repair, so no change may be reported for it.
  cos::CosDocument unchanged_form = load({.catalog_extra = "/AcroForm 4 0 R", .extra = {"<< /Fields [] >>"}});
  auto converted = convert_to_pdfa(unchanged_form, false);
  ASSERT_TRUE(converted);
  EXPECT_EQ(std::ranges::count(converted->changes, std::string("Cleared NeedAppearances")), 0);
}

// The expected values follow from clearing the bits 1, 2 and 32 and setting 4. So 6 (2 + 4)
// becomes 4, 36 (32 + 4) becomes 4, and 260 (256 + 4) stays. For -1, which has every bit set,
// taking away 35 leaves -36.
TEST(PdfaSweep, AnnotationFlagsTable) {
  struct Case {
    std::string f;  // empty: no F entry
    std::optional<std::string> after;
    bool counted;
  };
  // A missing entry and one that isn't a number both end as 4. The real 4.5 is replaced by the
  // integer 4, while 4.0 already has the right value and is left alone.
  for (const Case& c : {Case{"6", "4", true}, Case{"4", "4", false}, Case{"36", "4", true}, Case{"260", "260", false},
                        Case{"4.0", "4.0", false}, Case{"4.5", "4", true}, Case{"", "4", true},
                        Case{"/Name", "4", true}, Case{"-1", "-36", true}}) {
    const std::string entry = c.f.empty() ? "" : "/F " + c.f;
    cos::CosDocument doc = load({.extra = {"<< /Type /Annot /Subtype /Text " + entry + " >>"}});
    ConversionCounts counts;
    ASSERT_TRUE(sweep_objects(doc, false, counts));
    // The counter records changes, not annotations seen, so a row whose flags were already right
    // must leave it at zero.
    EXPECT_EQ(counts.print_flags, c.counted ? 1u : 0u) << c.f;
    const cos::CosObject* f = dict_of(doc, 4).get("F");
    ASSERT_NE(f, nullptr) << c.f;
    // An untouched 4.0 must still be a real number; a rewritten entry would be an integer.
    if (c.f == "4.0") {
      EXPECT_NE(f->as_real(), nullptr);
    } else {
      ASSERT_NE(f->as_integer(), nullptr) << c.f;
      EXPECT_EQ(std::to_string(*f->as_integer()), *c.after) << c.f;
    }
  }
}

TEST(PdfaSweep, ActionsPopupsImagesAndFileSpecs) {
  cos::CosDocument doc = load({.extra = {
                                   "<< /Type /Annot /Subtype /Popup /AA << >> /F 0 >>",        // 4
                                   "<< /Type /Annot /Subtype /Link /F 4 /A << /S /URI >> >>",  // 5
                                   "<< /Type /Annot /Subtype /Link /F 4 /A 99 0 R >>",         // 6
                                   "<< /Subtype /Link /Rect [0 0 1 1] /P 3 0 R /AA << >> >>",  // 7
                                   stream("/Subtype /Image /Interpolate true", ""),            // 8
                                   stream("/Subtype /Image /Interpolate false", ""),           // 9
                                   "<< /Type /Filespec /EF << >> >>",                          // 10
                                   "<< /Type /Action /S /JavaScript /JS (x) >>",               // 11
                                   "<< /S /JavaScript /P 1 0 R /K 3 >>",                       // 12
                                   "<< /Type /Other /S /JavaScript >>",                        // 13
                               }});
  // Both passes below add to the same counts, so the totals at the end cover the sweep and the
  // nulling of whole action objects together.
  ConversionCounts counts;
  ASSERT_TRUE(sweep_objects(doc, true, counts));
  null_forbidden_actions(doc, counts);
  EXPECT_FALSE(dict_of(doc, 4).contains("AA"));
  // A popup is exempt from the print flag, so its 0 stays, although its additional actions are
  // removed.
  EXPECT_EQ(dict_of(doc, 4).get_integer("F"), 0);
  EXPECT_TRUE(dict_of(doc, 5).contains("A"));
  // The action's target doesn't exist, so what it does can't be checked; it is treated as
  // forbidden and the entry goes.
  EXPECT_FALSE(dict_of(doc, 6).contains("A"));
  // Without a Type of Annot this dictionary isn't handled as an annotation, even though its
  // Subtype and Rect look like one.
  EXPECT_TRUE(dict_of(doc, 7).contains("AA"));
  // The Interpolate entry stays in the dictionary and is set to false, not removed.
  EXPECT_EQ(doc.get_object(8)->as_stream()->dict.get("Interpolate")->as_bool() != nullptr &&
                !*doc.get_object(8)->as_stream()->dict.get("Interpolate")->as_bool(),
            true);
  EXPECT_EQ(dict_of(doc, 10).entries().back().key, "AFRelationship");
  EXPECT_TRUE(doc.get_object(11)->is_null());
  // An S of JavaScript alone doesn't make an action. Object 12 has no Type and carries P and K, as
  // a structure element does, and 13 names another Type; nulling either would destroy unrelated
  // data.
  EXPECT_FALSE(doc.get_object(12)->is_null());
  EXPECT_FALSE(doc.get_object(13)->is_null());
  EXPECT_EQ(counts.actions, 3u);  // 4, 6 and the nulled 11
  // Only object 8 counts, as the Interpolate of 9 was false already.
  EXPECT_EQ(counts.images, 1u);
  EXPECT_EQ(counts.relationships, 1u);

  cos::CosDocument a2 = load({.extra = {"<< /Type /Filespec /EF << >> >>"}});
  // With the flag for PDF/A-3 false, the same file specification gets no AFRelationship.
  ConversionCounts none;
  ASSERT_TRUE(sweep_objects(a2, false, none));
  EXPECT_FALSE(dict_of(a2, 4).contains("AFRelationship"));
}

TEST(PdfaSweep, MultimediaAnnotationsLeaveEveryPageOnce) {
  // Two pages take the numbers 3 and 4, so the extra objects start at 5. Both pages share the same
  // annotation list, which names the movie 5 twice; the sound 7 is on no page.
  cos::CosDocument doc = load({.pages = 2,
                               .page_extra = "/Annots [5 0 R 6 0 R 5 0 R]",
                               .extra = {"<< /Type /Annot /Subtype /Movie >>", "<< /Type /Annot /Subtype /Text >>",
                                         "<< /Type /Annot /Subtype /Sound >>"}});
  auto converted = convert_to_pdfa(doc, false);
  ASSERT_TRUE(converted);
  EXPECT_NE(std::ranges::find(converted->changes, std::string("2: removed multimedia annotations")),
            converted->changes.end());
  for (const std::uint32_t page : {3u, 4u}) {
    const cos::CosArray* annots = dict_of(doc, page).get("Annots")->as_array();
    ASSERT_NE(annots, nullptr);
    // Both mentions of the movie must go from each page, leaving just the text annotation 6.
    ASSERT_EQ(annots->size(), 1u);
    EXPECT_EQ(annots->front().as_reference()->number, 6u);
  }
  // The annotation objects stay, so the verification still lists them.
  EXPECT_TRUE(std::ranges::any_of(
      converted->report, [](const PdfaFinding& f) { return f.message == "Movie annotations aren't allowed"; }));
}

// A value that resolves to nothing, whether a missing object or null, counts as forbidden. An
// array is a destination and not an action, and a dictionary without an S entry names no forbidden
// type, so both are allowed.
TEST(PdfaSweep, ForbiddenActionValues) {
  const cos::CosDocument doc = load({.extra = {"<< /S /Launch >>"}});
  EXPECT_TRUE(is_forbidden_action(doc, cos::CosObject(cos::ObjectId{4, 0})));
  EXPECT_TRUE(is_forbidden_action(doc, cos::CosObject(cos::ObjectId{40, 0})));
  EXPECT_TRUE(is_forbidden_action(doc, cos::CosObject()));
  EXPECT_FALSE(is_forbidden_action(doc, cos::CosObject(cos::CosArray{})));
  EXPECT_FALSE(is_forbidden_action(doc, cos::CosObject(cos::CosDictionary{})));
}

}  // namespace
}  // namespace quirelet::preflight
