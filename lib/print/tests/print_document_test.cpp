// Page forms and the print-ready document: the placement lines, which appearances are drawn,
// the objects of the new file, and qpdf's check of it.
#include "quirelet/print/print_document.hpp"

#include <gtest/gtest.h>

#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/print/page_form.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::print {
namespace {

using quirelet::testing::PdfBuilder;

cos::CosDocument load(const std::string& text) {
  auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(text)), std::nullopt, 1ULL << 30);
  if (!loaded) ADD_FAILURE() << loaded.error().describe();
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

// One page with `page_entries`, content "0 0 m", and `extra` objects from number 5 on.
std::string one_page(const std::string& page_entries, const std::vector<std::string>& extra = {},
                     const std::string& trailer = "") {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + page_entries + " >>");
  pdf.add_stream("", "0 0 m");
  for (const std::string& object : extra) {
    const std::size_t split = object.find("\nstream\n");
    if (split == std::string::npos) {
      pdf.add(object);
    } else {
      pdf.add_stream(object.substr(0, split), object.substr(split + 8));
    }
  }
  return pdf.build("/Root 1 0 R " + trailer);
}

std::string text_of_stream(const cos::CosDocument& doc, std::uint32_t number) {
  const cos::ObjectRef object = doc.get_object(number);
  if (object->as_stream() == nullptr) return {};
  const auto bytes = object->as_stream()->decode(1 << 24);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(PrintNumbers, FourDecimalsAtMost) {
  const std::pair<double, std::string_view> cases[] = {
      {0.00004, "0"},      {100, "100"},    {-1.5, "-1.5"}, {0.12345678, "0.1235"}, {612, "612"}, {0.5, "0.5"},
      {1.0 / 3, "0.3333"}, {-0.00001, "0"}, {-0.0, "0"},    {2.00004, "2"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(format_print_number(value), text) << value;
}

struct AnnotCase {
  std::string annot;
  CommentsForms choice;
  bool drawn;
};

TEST(PageForm, WhichAppearancesAreDrawn) {
  const std::string ap = "/Rect [50 700 250 740] /AP << /N 6 0 R >>";
  const AnnotCase cases[] = {
      {"/Subtype /Widget /F 4 " + ap, CommentsForms::Document, true},
      {"/Subtype /Widget /F 4 " + ap, CommentsForms::FormFieldsOnly, true},
      {"/Subtype /Widget /F 4.0 " + ap, CommentsForms::Document, true},
      {"/Subtype /Widget /F 4.5 " + ap, CommentsForms::Document, false},
      {"/Subtype /Widget /F 6 " + ap, CommentsForms::Document, false},
      {"/Subtype /Widget /F 0 " + ap, CommentsForms::Document, false},
      {"/Subtype /Widget " + ap, CommentsForms::Document, false},
      {"/Subtype /Text /F 4 " + ap, CommentsForms::DocumentAndMarkups, true},
      {"/Subtype /Text /F 4 " + ap, CommentsForms::DocumentAndStamps, false},
      {"/Subtype /Text /F 4 " + ap, CommentsForms::Document, false},
      {"/Subtype /Stamp /F 4 " + ap, CommentsForms::DocumentAndStamps, true},
      {"/Subtype /Stamp /F 4 " + ap, CommentsForms::DocumentAndMarkups, true},
      {"/Subtype /Stamp /F 4 " + ap, CommentsForms::FormFieldsOnly, false},
      {"/Subtype /Link /F 4 " + ap, CommentsForms::DocumentAndMarkups, false},
      {"/Subtype /Popup /F 4 " + ap, CommentsForms::DocumentAndMarkups, false},
      {"/Subtype /Widget /F 4 /Rect [50 700 250 740] /AP << /N << /Yes 6 0 R /Off 6 0 R >> >> /AS /Off",
       CommentsForms::Document, true},
      {"/Subtype /Widget /F 4 /Rect [50 700 250 740] /AP << /N << /Yes 6 0 R /Off 6 0 R >> >>", CommentsForms::Document,
       false},
      {"/Subtype /Widget /F 4 /Rect [50 700 250] /AP << /N 6 0 R >>", CommentsForms::Document, false},
  };
  for (const AnnotCase& c : cases) {
    cos::CosDocument doc =
        load(one_page("/Annots [5 0 R]", {"<< /Type /Annot " + c.annot + " >>",
                                          "/Type /XObject /Subtype /Form /BBox [0 0 100 20]\nstream\n"}));
    const auto pages = pagetree::flatten_page_tree(doc);
    ASSERT_EQ(pages.size(), 1u);
    const cos::ObjectId form = build_page_form(doc, pages[0], c.choice);
    const std::string content = text_of_stream(doc, form.number);
    const bool placed = content.find("/QZPrA0 Do") != std::string::npos;
    EXPECT_EQ(placed, c.drawn) << c.annot << " choice " << static_cast<int>(c.choice);
    if (placed) {
      EXPECT_NE(content.find("q 2 0 0 2 50 700 cm /QZPrA0 Do Q\n"), std::string::npos) << content;
    }
    EXPECT_EQ(content.find("0 0 m") != std::string::npos, c.choice != CommentsForms::FormFieldsOnly) << content;
  }
}

TEST(PageForm, BoxResourcesAndRotatedAppearance) {
  cos::CosDocument doc = load(
      one_page("/MediaBox [0 0 595 842] /CropBox [10 10 585 832] /Rotate 90 /Resources 7 0 R /Annots [9 0 R 5 0 R]",
               {"<< /Type /Annot /Subtype /Widget /F 4 /Rect [50 700 70 800] /AP << /N 6 0 R >> >>",
                "/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Matrix [0 1 -1 0 0 0]\nstream\n",
                "<< /XObject 8 0 R /Font << >> >>", "<< /Im 6 0 R >>", "<< /Type /Annot /Subtype /Widget >>"}));
  const auto pages = pagetree::flatten_page_tree(doc);
  const cos::ObjectId form = build_page_form(doc, pages[0], CommentsForms::Document);
  const cos::ObjectRef object = doc.get_object(form.number);
  ASSERT_NE(object->as_stream(), nullptr);
  const cos::CosDictionary& dict = object->as_stream()->dict;
  const cos::CosArray* bbox = dict.get("BBox")->as_array();
  ASSERT_NE(bbox, nullptr);
  EXPECT_EQ(*(*bbox)[0].as_real(), 10);
  EXPECT_EQ(*(*bbox)[3].as_real(), 832);
  EXPECT_FALSE(dict.contains("Matrix"));
  const cos::CosDictionary* resources = dict.get("Resources")->as_dictionary();
  ASSERT_NE(resources, nullptr);
  const cos::CosDictionary* xobjects = resources->get("XObject")->as_dictionary();
  ASSERT_NE(xobjects, nullptr);
  EXPECT_TRUE(xobjects->contains("Im"));
  EXPECT_EQ(xobjects->get_reference("QZPrA0"), (cos::ObjectId{6, 0}));
  // The shared XObject dictionary is left as it was.
  EXPECT_FALSE(doc.get_object(8)->as_dictionary()->contains("QZPrA0"));
  // The skipped first annotation does not take a name.
  EXPECT_NE(text_of_stream(doc, form.number).find("q 1 0 0 1 70 700 cm /QZPrA0 Do Q\n"), std::string::npos);
}

TEST(PrintDocument, SheetsPagesAndPlacementLines) {
  const cos::CosDocument doc = load(one_page("/MediaBox [0 0 612 792]", {}, "/Info << /Title (Source) >>"));
  PrintOptions options;
  options.pages = {0, 0};
  options.layout = PrintLayout::multiple(2);
  auto bytes = build_print_document(doc, options);
  ASSERT_TRUE(bytes) << bytes.error().fmt();
  const cos::CosDocument printed = load(std::string(bytes->begin(), bytes->end()));
  EXPECT_FALSE(printed.trailer().contains("Info"));
  const auto pages = pagetree::flatten_page_tree(printed);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_TRUE(printed.trailer().get_reference("Root"));
  const cos::ObjectRef catalog = printed.get_object(printed.trailer().get_reference("Root")->number);
  ASSERT_NE(catalog->as_dictionary(), nullptr);
  EXPECT_EQ(catalog->as_dictionary()->size(), 2u);
  const cos::ObjectRef tree = printed.get_object(catalog->as_dictionary()->get_reference("Pages")->number);
  EXPECT_EQ(tree->dictionary_of()->get_integer("Count"), 1);
  const cos::CosDictionary* xobjects = pages[0].dict.get("Resources")->as_dictionary()->get("XObject")->as_dictionary();
  ASSERT_NE(xobjects, nullptr);
  EXPECT_EQ(xobjects->get_reference("P0"), xobjects->get_reference("P1"));
  const std::string content = text_of_stream(printed, pages[0].dict.get_reference("Contents")->number);
  EXPECT_NE(content.find("re W n 1 0 0 1 0 0 cm /P0 Do Q\n"), std::string::npos) << content;
  EXPECT_NE(content.find("/P1 Do Q\n"), std::string::npos);
  EXPECT_EQ(content.find("0 G 0.5 w"), std::string::npos);
  if (quirelet::testing::qpdf_available()) {
    const auto check = quirelet::testing::run_qpdf("--check", *bytes, quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
    // The file is written compactly: its plain objects sit in object streams.
    const auto xref = quirelet::testing::run_qpdf("--show-xref", *bytes, quirelet::testing::QpdfOutput::None);
    EXPECT_NE(xref.messages.find("compressed; stream"), std::string::npos) << xref.messages;
  }
}

TEST(PrintDocument, WorkedPlacementsAndFrames) {
  struct Case {
    std::string page;
    std::string line;
  };
  const Case cases[] = {
      {"/MediaBox [0 0 612 792]", "q 0.5 0 0 0.5 153 198 cm 0 0 612 792 re W n 1 0 0 1 0 0 cm /P0 Do Q\n"},
      {"/MediaBox [0 0 612 792] /Rotate 90", "0 -1 1 0 0 612 cm /P0 Do Q\n"},
      {"/MediaBox [10 10 602 782]", "1 0 0 1 -10 -10 cm /P0 Do Q\n"},
  };
  for (const Case& c : cases) {
    const cos::CosDocument doc = load(one_page(c.page));
    PrintOptions options;
    options.pages = {0};
    options.layout = PrintLayout{PrintLayout::Single{{PageScaling::Custom{50}}}};
    auto bytes = build_print_document(doc, options);
    ASSERT_TRUE(bytes);
    const cos::CosDocument printed = load(std::string(bytes->begin(), bytes->end()));
    const auto pages = pagetree::flatten_page_tree(printed);
    ASSERT_EQ(pages.size(), 1u);
    const std::string content = text_of_stream(printed, pages[0].dict.get_reference("Contents")->number);
    EXPECT_NE(content.find(c.line), std::string::npos) << content;
  }
  PrintOptions framed;
  framed.pages = {0};
  framed.layout = PrintLayout::multiple(4);
  std::get<PrintLayout::Multiple>(framed.layout.kind).border = true;
  auto bytes = build_print_document(load(one_page("/MediaBox [0 0 612 792]")), framed);
  ASSERT_TRUE(bytes);
  const cos::CosDocument printed = load(std::string(bytes->begin(), bytes->end()));
  const auto pages = pagetree::flatten_page_tree(printed);
  const std::string content = text_of_stream(printed, pages[0].dict.get_reference("Contents")->number);
  EXPECT_NE(content.find("q 0 G 0.5 w\n"), std::string::npos);
  EXPECT_NE(content.find(" re S\nQ\n"), std::string::npos);
}

TEST(PrintDocument, LayoutErrorsComeBackUnchanged) {
  PrintOptions options;
  options.pages = {4};
  const auto result = build_print_document(load(one_page("")), options);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().fmt(), "there are no pages to print");
}

}  // namespace
}  // namespace quirelet::print
