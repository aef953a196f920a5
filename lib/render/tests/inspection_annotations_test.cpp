// Comments, links and attachments as one pass over the pages' annotations reads them.
#include <gtest/gtest.h>

#include "inspection_fixture.hpp"

namespace quirelet::render {
namespace {

using test::build_document;
using test::DocumentSpec;
using test::inspect;

// Two pages; page 1 (object 3) has `annots` as its /Annots array; extra objects from 5.
DocumentInspection inspect_annots(const std::string& annots, std::vector<std::string> objects = {},
                                  std::string catalog = "") {
  // The second page exists so that links have another page to point to: it is object 4 and has
  // page index 1.
  DocumentSpec spec;
  spec.pages = {"/Annots [" + annots + "]", ""};
  spec.objects = std::move(objects);
  spec.catalog = std::move(catalog);
  return inspect(build_document(spec));
}

// The array mixes kinds that end up as a link, as comments or nowhere. Counting from 0, the link
// is entry 0, the text 3, the square 4 and the circle 6; the popup, the widget and the entry
// without /Subtype yield nothing.
TEST(Annotations, SortsCommentsAndSkipsKindsThatAreNotComments) {
  const DocumentInspection inspection = inspect_annots(
      "<< /Subtype /Link /Rect [0 0 10 10] /Dest [4 0 R /Fit] >> << /Subtype /Popup >> << /Subtype /Widget >> "
      "<< /Subtype /Text /Rect [0 400 10 500] /T (Ann) /M (D:20240315093000Z) /F 132 /NM (n1) >> "
      "<< /Subtype /Square /Rect [0 690 10 700] /F 4 /IRT 5 0 R >> << /Contents (no subtype) >> "
      "<< /Subtype /Circle >>",
      {"<< /Subtype /Text /NM (parent) >>"});
  ASSERT_EQ(inspection.links.size(), 1u);
  EXPECT_EQ(std::get<Destination>(inspection.links[0].target), (Destination{1, DestFit{}}));
  EXPECT_EQ(inspection.links[0].rect, (Rect4{0, 0, 10, 10}));
  ASSERT_EQ(inspection.annotations.size(), 3u);
  // Top edge descending: 700, 500, then the one without /Rect (top 0).
  EXPECT_EQ(inspection.annotations[0].subtype, "Square");
  // annot_index is the position in the page's /Annots array, counting skipped entries too, and
  // survives the sorting: the square comes first here but is entry 4 there.
  EXPECT_EQ(inspection.annotations[0].annot_index, 4u);
  // /IRT refers to object 5, and the reply is recorded by that object's /NM text, not by its
  // number.
  EXPECT_EQ(inspection.annotations[0].in_reply_to, "parent");
  EXPECT_FALSE(inspection.annotations[0].locked);
  const CommentSummary& text = inspection.annotations[1];
  EXPECT_EQ(text.annot_index, 3u);
  EXPECT_EQ(text.author, "Ann");
  EXPECT_EQ(text.modified, "2024-03-15 09:30");
  EXPECT_EQ(text.name, "n1");
  // /F 132 is 128 + 4 and contains the Locked bit, 128; the square's /F 4 does not.
  EXPECT_TRUE(text.locked);
  EXPECT_EQ(inspection.annotations[2].subtype, "Circle");
  EXPECT_EQ(inspection.annotations[2].rect, (Rect4{0, 0, 0, 0}));
}

// Contents keep the white space they begin with, as the comment panel's own reader keeps it; the
// other texts of a comment are trimmed at both ends.
TEST(Annotations, ContentsKeepTheirLeadingWhiteSpace) {
  // The top edges 700, 500 and 300 already descend, so sorting leaves the comments in the order
  // written. The second string decodes to a null character, a space and an A: the null goes, the
  // space stays. The third has nothing but white space and must give no contents instead of an
  // empty text.
  const DocumentInspection inspection = inspect_annots(
      "<< /Subtype /Text /Rect [0 600 10 700] /T (  Ann ) /Contents (  three  ) >> "
      "<< /Subtype /Text /Rect [0 400 10 500] /Contents <FEFF000000200041> >> "
      "<< /Subtype /Text /Rect [0 200 10 300] /Contents ( \n ) >>");
  ASSERT_EQ(inspection.annotations.size(), 3u);
  EXPECT_EQ(inspection.annotations[0].contents, "  three");
  EXPECT_EQ(inspection.annotations[0].author, "Ann");
  EXPECT_EQ(inspection.annotations[1].contents, " A");
  EXPECT_EQ(inspection.annotations[2].contents, std::nullopt);
}

// The Locked bit of /F, read as the comment panel's own reader reads it: an integral Real is
// its integer.
TEST(Annotations, TheLockedFlagTakesIntegralReals) {
  struct Case {
    const char* flags;
    bool locked;
  };
  // 132.0 is 128 + 4 and counts as locked, 128.5 is not integral and a string is not a number, so
  // both count as unlocked. The last value lies far beyond 64-bit range and is still expected to
  // be locked.
  const Case cases[] = {{"128", true},
                        {"128.0", true},
                        {"132.0", true},
                        {"128.5", false},
                        {"4.0", false},
                        {"(128)", false},
                        {"99999999999999999999.0", true}};
  for (const Case& c : cases) {
    const DocumentInspection inspection =
        inspect_annots(std::string("<< /Subtype /Square /Rect [0 0 10 10] /F ") + c.flags + " >>");
    ASSERT_EQ(inspection.annotations.size(), 1u) << c.flags;
    EXPECT_EQ(inspection.annotations[0].locked, c.locked) << c.flags;
  }
}

// Seven annotations give four links. The first has a /Dest that resolves to nothing, and its
// usable /A is not tried in its place. The fourth has a name where the URI string belongs, and the
// sixth has no /Rect. The indexes below therefore count JavaScript, Launch, the URI and the layer
// action.
TEST(Annotations, ReadsLinkTargets) {
  const DocumentInspection inspection = inspect_annots(
      "<< /Subtype /Link /Rect [0 0 1 1] /Dest (missing) /A << /S /GoTo /D [3 0 R /Fit] >> >> "
      "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /JavaScript /JS (app.alert(1)) >> >> "
      "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /Launch >> >> "
      "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI /NotAString >> >> "
      "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI 5 0 R >> >> "
      "<< /Subtype /Link /A << /S /URI /URI (no rect) >> >> "
      "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /SetOCGState /State [/ON 6 0 R 7 0 R /Other 8 0 R /OFF 9 0 R] >> >>",
      {"(http://example.org/\xE9)"});
  ASSERT_EQ(inspection.links.size(), 4u);
  EXPECT_EQ(std::get<LinkAction>(inspection.links[0].target).type, "JavaScript");
  EXPECT_TRUE(inspection.has_javascript);
  EXPECT_EQ(std::get<LinkAction>(inspection.links[1].target).type, "Launch");
  // The URI sits in a separate object and must be resolved. Its byte E9 is not valid UTF-8 on its
  // own and becomes the replacement character, EF BF BD.
  EXPECT_EQ(std::get<LinkUri>(inspection.links[2].target).uri, "http://example.org/\xEF\xBF\xBD");
  // An operator in /State applies to the groups after it until the next name. /ON covers 6 and 7,
  // the unknown /Other makes 8 drop out instead of staying under /ON, and /OFF covers 9. The
  // groups are recorded by reference; this document does not supply those objects.
  const SetOcgState& state = std::get<SetOcgState>(inspection.links[3].target);
  EXPECT_EQ(state.changes, (std::vector<OcgStateChange>{
                               {OcgOperation::On, {6, 0}}, {OcgOperation::On, {7, 0}}, {OcgOperation::Off, {9, 0}}}));
  // The action has no /PreserveRB, so the default of true applies.
  EXPECT_TRUE(state.preserve_radio_groups);
}

// The heights 900 to 600 fix the order of the results. For free text the colour set in /DA wins
// over /C, giving blue in the first case; in the second, rg has one operand where it needs three,
// so /C remains.
TEST(Annotations, ReadsColoursQuadPointsAndFreeTextAppearance) {
  const DocumentInspection inspection = inspect_annots(
      "<< /Subtype /FreeText /Rect [0 0 1 900] /C [0 0 0] /DA (0 0 1 rg /Helv 12 Tf) >> "
      "<< /Subtype /FreeText /Rect [0 0 1 800] /C [0.5 0 0] /DA (1 rg) >> "
      "<< /Subtype /Highlight /Rect [0 0 1 700] /C [1 /x 0 0] /QuadPoints [1 2 3 4 5 6 7 8 9 10] >> "
      "<< /Subtype /Underline /Rect [0 0 1 600] /QuadPoints [1 2 3 4 5 6 7] /IT /Cloudy >>");
  ASSERT_EQ(inspection.annotations.size(), 4u);
  EXPECT_EQ(inspection.annotations[0].color, (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(inspection.annotations[1].color, (std::array<float, 3>{0.5F, 0, 0}));
  // A /C array with an entry that is not a number gives no colour at all, not one made from the
  // remaining entries.
  EXPECT_FALSE(inspection.annotations[2].color.has_value());
  // Quads are read in groups of eight numbers: ten give one quad and two left over, which are
  // dropped, and the seven of the next annotation give none.
  EXPECT_EQ(inspection.annotations[2].quad_points, (std::vector<std::array<float, 8>>{{1, 2, 3, 4, 5, 6, 7, 8}}));
  EXPECT_TRUE(inspection.annotations[3].quad_points.empty());
  EXPECT_EQ(inspection.annotations[3].intent, "Cloudy");
}

// Annotations are listed before the name tree, so indexes 0 and 1 come from the page and 2 and 3
// from /EmbeddedFiles.
TEST(Annotations, ListsAttachmentsFromAnnotationsAndTheNameTree) {
  const DocumentInspection inspection = inspect_annots(
      "<< /Subtype /FileAttachment /Rect [0 0 1 1] /FS << /Type /Filespec >> >> "
      "<< /Subtype /FileAttachment /Rect [0 0 1 1] /Contents (Note) /FS 5 0 R >>",
      {"<< /Type /Filespec /UF (report.txt) /F (old.txt) /Desc (The report) /EF << /F 6 0 R >> >>",
       "<< /Length 3 /Params << /Size 1234 >> >>\nstream\nabc\nendstream", "<< /F (plain.bin) /EF << /F 8 0 R >> >>",
       "<< /Length 5 >>\nstream\nhello\nendstream"},
      "/Names << /EmbeddedFiles << /Names [(tree key) 7 0 R /NameKey << >>] >> /JavaScript << >> >>");
  ASSERT_EQ(inspection.attachments.size(), 4u);
  // A file specification without any file name falls back to this fixed name.
  EXPECT_EQ(inspection.attachments[0].name, "attachment");
  EXPECT_EQ(inspection.attachments[0].origin, (AttachmentOrigin{AnnotationOrigin{0, 0}}));
  EXPECT_FALSE(inspection.attachments[0].size.has_value());
  // /UF is preferred to /F, and the annotation's /Contents is not used as the name.
  EXPECT_EQ(inspection.attachments[1].name, "report.txt");
  EXPECT_EQ(inspection.attachments[1].description, "The report");
  EXPECT_EQ(inspection.attachments[1].size, 1234);  // /Params /Size wins over the stored length
  // The name in the file specification wins over the tree key, which is kept in the origin.
  EXPECT_EQ(inspection.attachments[2].name, "plain.bin");
  EXPECT_EQ(inspection.attachments[2].size, 5);
  EXPECT_EQ(std::get<EmbeddedFileOrigin>(inspection.attachments[2].origin).key, "tree key");
  // A Name key gives an empty name unless the file specification names the file.
  EXPECT_EQ(inspection.attachments[3].name, "");
  // The raw key bytes are kept even where the name is empty, because extraction finds a name-tree
  // file through its origin.
  EXPECT_EQ(std::get<EmbeddedFileOrigin>(inspection.attachments[3].origin).key_bytes, testing::byte_vector("NameKey"));
  // No annotation has a script here; the /JavaScript entry under /Names sets the flag even though
  // it is empty.
  EXPECT_TRUE(inspection.has_javascript);
  // Both file-attachment annotations are comments too.
  EXPECT_EQ(inspection.annotations.size(), 2u);
}

TEST(Annotations, ExtractsAttachmentsByteForByte) {
  DocumentSpec spec;
  // With a single page the extra objects start at 4. The second annotation has no file and serves
  // the failure cases below.
  spec.pages = {"/Annots [<< /Subtype /FileAttachment /Rect [0 0 1 1] /FS 4 0 R >> << /Subtype /Text >>]"};
  spec.objects = {"<< /UF (a.txt) /EF << /UF 5 0 R >> >>", "<< /Length 7 >>\nstream\nstored!\nendstream",
                  "<< /F (b.txt) >>"};
  spec.catalog = "/Names << /EmbeddedFiles << /Names [(external) 6 0 R] >> >>";
  const std::string pdf = build_document(spec);
  const DocumentInspection inspection = inspect(pdf);
  ASSERT_EQ(inspection.attachments.size(), 2u);
  // Extraction takes the whole PDF again plus a summary and returns either the bytes or an error
  // text, so the same comparison works for both outcomes.
  const auto extract = [&](const AttachmentSummary& a) { return extract_attachment(testing::bytes(pdf), {}, a); };
  EXPECT_EQ(extract(inspection.attachments[0]), testing::byte_vector("stored!"));
  EXPECT_EQ(extract(inspection.attachments[1]),
            std::unexpected(std::string("the file is not embedded (external reference)")));
  const struct {
    std::string_view name;
    AttachmentOrigin origin;
    std::string want;
  } failures[] = {
      {"page gone", AnnotationOrigin{5, 0}, "page not found"},
      {"past the end", AnnotationOrigin{0, 2}, "annotation not found"},
      {"no file", AnnotationOrigin{0, 1}, "annotation has no file"},
      {"unknown key", EmbeddedFileOrigin{"x", testing::byte_vector("x")}, "attachment not found"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    // Only the origin is filled in, which shows that the lookup needs neither name nor size.
    AttachmentSummary attachment;
    attachment.origin = c.origin;
    EXPECT_EQ(extract(attachment), std::unexpected(c.want));
  }
}

TEST(Annotations, ExtractsFilteredAttachmentsDecoded) {
  // "hello" compressed with zlib.
  const std::string deflated("\x78\x9c\xcb\x48\xcd\xc9\xc9\x07\x00\x06\x2c\x02\x15", 13);
  DocumentSpec spec;
  spec.objects = {"<< /F (z.txt) /EF << /F 5 0 R >> >>",
                  "<< /Length 13 /Filter /FlateDecode >>\nstream\n" + deflated + "\nendstream"};
  spec.catalog = "/Names << /EmbeddedFiles << /Names [(z) 4 0 R] >> >>";
  const std::string pdf = build_document(spec);
  const DocumentInspection inspection = inspect(pdf);
  ASSERT_EQ(inspection.attachments.size(), 1u);
  EXPECT_EQ(inspection.attachments[0].size, 13);  // the stored length, before decoding
  EXPECT_EQ(extract_attachment(testing::bytes(pdf), {}, inspection.attachments[0]), testing::byte_vector("hello"));
}

}  // namespace
}  // namespace quirelet::render
