// Cross-reference chains that read cleanly but leave out what the catalog needs, and updates of
// files whose startxref is a few bytes off: saving must keep every page, and an update must
// point back at where the previous section really is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "save_check.hpp"

namespace quirelet::cos {
namespace {

using testing::PdfBuilder;

constexpr int kPages = 3;

// Catalog 1, page tree 2, pages 3 to 5: the original revision.
std::string three_pages() {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  for (int i = 0; i < kPages; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  return pdf.build("/Root 1 0 R");
}

std::string padded(std::uint64_t value) {
  std::string digits = std::to_string(value);
  return std::string(10 - digits.size(), '0') + digits;
}

// Appends an update that rewrites the catalog; `prev` is given the offset of the update's own
// section and returns the /Prev entry to write ("" for none).
template <typename Prev>
std::string append_catalog_update(std::string file, std::string_view marker, Prev prev) {
  const std::size_t object_at = file.size();
  file += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Lang (" + std::string(marker) + ") >>\nendobj\n";
  const std::size_t xref_at = file.size();
  file += "xref\n0 2\n0000000000 65535 f \n" + padded(object_at) + " 00000 n \n";
  file +=
      "trailer\n<< /Size 6 /Root 1 0 R " + prev(xref_at) + " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  return file;
}

std::string prev_entry(std::uint64_t offset) {
  return "/Prev " + std::to_string(offset);
}

std::string self_pointing_last_section() {
  return append_catalog_update(three_pages(), "a", [](std::uint64_t own) { return prev_entry(own); });
}

// Two updates whose /Prev name each other; the original section is left out of the chain.
std::string prev_loop() {
  std::string file = three_pages();
  // The first update's /Prev is fixed up once the second update's offset is known; both
  // numbers are written with ten digits so the fix-up keeps every offset.
  file = append_catalog_update(file, "a", [](std::uint64_t) { return std::string("/Prev 0000000000"); });
  const std::size_t first_section = file.rfind("xref\n");
  file = append_catalog_update(file, "b", [first_section](std::uint64_t) { return "/Prev " + padded(first_section); });
  const std::size_t second_section = file.rfind("xref\n");
  const std::size_t placeholder = file.find("/Prev 0000000000");
  file.replace(placeholder + 6, 10, padded(second_section));
  return file;
}

// An update without /Prev: only its own catalog is listed, the page tree is hidden.
std::string section_hiding_page_tree() {
  return append_catalog_update(three_pages(), "a", [](std::uint64_t) { return std::string(); });
}

CosDocument load(const std::string& text) {
  auto document = load_document(SharedBytes(Bytes(text.begin(), text.end())), std::nullopt, kMaxDocumentDecodeLimit);
  EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().describe());
  return document ? std::move(*document) : CosDocument::create();
}

// The pages the document's tree lists, counted by walking /Kids.
int page_count(const CosDocument& document) {
  const ObjectRef catalog = document.get_object(document.root_id().value_or(ObjectId{}).number);
  const CosDictionary* dict = catalog->as_dictionary();
  if (dict == nullptr) return 0;
  const ObjectRef tree = document.resolve(dict->get("Pages") != nullptr ? *dict->get("Pages") : CosObject());
  const CosDictionary* node = tree->as_dictionary();
  const CosObject* kids = node != nullptr ? node->get("Kids") : nullptr;
  if (kids == nullptr || kids->as_array() == nullptr) return 0;
  return static_cast<int>(std::count_if(kids->as_array()->begin(), kids->as_array()->end(), [&](const CosObject& kid) {
    const CosDictionary* page = document.resolve(kid)->as_dictionary();
    return page != nullptr && page->get_name("Type") == std::optional<std::string_view>("Page");
  }));
}

bool has_note(const CosDocument& document, std::string_view text) {
  return std::ranges::any_of(document.repair_notes(),
                             [text](const std::string& note) { return note.find(text) != std::string::npos; });
}

struct ChainCase {
  const char* name;
  std::string (*file)();
  const char* lang;  // the newest catalog's marker, which the rebuild must keep
};

class IncompleteChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(IncompleteChain, IsRebuiltSoEverySaveKeepsEveryPage) {
  const ChainCase& c = GetParam();
  const std::string file = c.file();
  const CosDocument document = load(file);
  EXPECT_TRUE(has_note(document, "does not list object 2 that the catalog needs; rebuilding from object headers"));
  EXPECT_TRUE(has_note(document, "rebuilt cross-reference index from"));
  EXPECT_TRUE(document.sections().empty());
  EXPECT_EQ(page_count(document), kPages);
  const CosDictionary* catalog = document.get_object(document.root_id()->number)->as_dictionary();
  ASSERT_NE(catalog, nullptr);
  const CosObject* lang = catalog->get("Lang");
  ASSERT_NE(lang, nullptr);
  ASSERT_NE(lang->as_string(), nullptr);
  EXPECT_EQ(lang->as_string()->view(), c.lang);

  for (const bool object_streams : {false, true}) {
    SaveOptions options;
    options.object_streams = object_streams;
    const auto saved = save(document, options);
    ASSERT_TRUE(saved.has_value());
    const std::string text(saved->begin(), saved->end());
    EXPECT_EQ(text.find("/Pages null"), std::string::npos);
    EXPECT_EQ(page_count(load(text)), kPages);
    if (testing::qpdf_available()) {
      const auto pages = testing::run_qpdf("--show-npages", *saved, testing::QpdfOutput::None);
      EXPECT_EQ(pages.messages, std::to_string(kPages) + "\n");
      EXPECT_EQ(save_check::qpdf_check(*saved).exit_code, 0) << save_check::qpdf_check(*saved).output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IncompleteChain,
                         ::testing::Values(ChainCase{"SelfPointingLastSection", self_pointing_last_section, "a"},
                                           ChainCase{"PrevLoop", prev_loop, "b"},
                                           ChainCase{"SectionHidingPageTree", section_hiding_page_tree, "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a section marks free was deleted on purpose: an object header of that number further up
// the file must not bring it back, and nothing is rebuilt.
TEST(IncompleteChain, FreedObjectsStayDeleted) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdf.add("<< /Type /Outlines /Count 0 >>");
  std::string file = pdf.build("/Root 1 0 R");
  const std::size_t previous = std::stoul(file.substr(file.rfind("startxref\n") + 10));
  const std::size_t xref_at = file.size();
  file += "xref\n0 1\n0000000000 65535 f \n4 1\n0000000000 00001 f \ntrailer\n<< /Size 5 /Root 1 0 R /Prev " +
          std::to_string(previous) + " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  const CosDocument document = load(file);
  EXPECT_TRUE(document.repair_notes().empty());
  EXPECT_EQ(document.sections().size(), 2U);
  EXPECT_TRUE(document.get_object(4)->is_null());
}

// A catalog entry that names an object the file does not hold anywhere is a dangling reference,
// not a hidden one: no rebuild.
TEST(IncompleteChain, DanglingReferenceIsNotRebuilt) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Outlines 40 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  const CosDocument document = load(pdf.build("/Root 1 0 R"));
  EXPECT_TRUE(document.repair_notes().empty());
  EXPECT_EQ(document.sections().size(), 1U);
}

// A content stream that leads to no object would be written as null, which qpdf calls an
// error: both saves drop it, from an array and as the page's only stream.
TEST(PageTreeKids, ContentsLeadingNowhereAreDropped) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [5 0 R 40 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 41 0 R >>");
  pdf.add_stream("", "0 0 m 10 10 l S");
  const CosDocument document = load(pdf.build("/Root 1 0 R"));
  for (const auto& saved : {save_document(document, SaveOptions{}), save(document, SaveOptions{})}) {
    ASSERT_TRUE(saved.has_value());
    const CosDocument reloaded = load(std::string(saved->begin(), saved->end()));
    const CosDictionary* tree =
        reloaded.resolve(*reloaded.get_object(reloaded.root_id()->number)->as_dictionary()->get("Pages"))
            ->as_dictionary();
    ASSERT_NE(tree, nullptr);
    const CosDictionary* first = reloaded.resolve((*tree->get("Kids")->as_array())[0])->as_dictionary();
    const CosDictionary* second = reloaded.resolve((*tree->get("Kids")->as_array())[1])->as_dictionary();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->get("Contents")->as_array(), nullptr);
    EXPECT_EQ(first->get("Contents")->as_array()->size(), 1U);
    EXPECT_EQ(second->get("Contents"), nullptr);
    if (testing::qpdf_available()) {
      EXPECT_EQ(save_check::qpdf_check(*saved).exit_code, 0) << save_check::qpdf_check(*saved).output;
    }
  }
}

// Kids that lead to no object (a number the file never holds, a null object, a direct null)
// are what readers skip; written as null into a file with a clean cross-reference table, strict
// readers refuse the tree. Both saves drop them and count what remains, through nested nodes.
TEST(PageTreeKids, KidsLeadingNowhereAreDroppedAndCountedOut) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 40 0 R 4 0 R null] /Count 6 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdf.add("<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R 41 0 R] /Count 3 >>");
  pdf.add("<< /Type /Page /Parent 4 0 R /MediaBox [0 0 200 200] >>");
  pdf.add("null");
  const CosDocument document = load(pdf.build("/Root 1 0 R"));
  const auto full = save_document(document, SaveOptions{});
  const auto incremental = save(document, SaveOptions{});
  ASSERT_TRUE(full.has_value());
  ASSERT_TRUE(incremental.has_value());
  for (const std::vector<std::uint8_t>* saved : {&*full, &*incremental}) {
    const CosDocument reloaded = load(std::string(saved->begin(), saved->end()));
    const CosDictionary* root =
        reloaded.resolve(*reloaded.get_object(reloaded.root_id()->number)->as_dictionary()->get("Pages"))
            ->as_dictionary();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get_integer("Count"), 2);
    ASSERT_NE(root->get("Kids")->as_array(), nullptr);
    EXPECT_EQ(root->get("Kids")->as_array()->size(), 2U);
    const CosDictionary* inner = reloaded.resolve((*root->get("Kids")->as_array())[1])->as_dictionary();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->get_integer("Count"), 1);
    EXPECT_EQ(inner->get("Kids")->as_array()->size(), 1U);
    if (testing::qpdf_available()) {
      EXPECT_EQ(testing::run_qpdf("--show-npages", *saved, testing::QpdfOutput::None).messages, "2\n");
      EXPECT_EQ(save_check::qpdf_check(*saved).exit_code, 0) << save_check::qpdf_check(*saved).output;
    }
  }
  // The loaded document itself is not changed by saving.
  EXPECT_EQ(document.get_object(2)->as_dictionary()->get("Kids")->as_array()->size(), 4U);
}

TEST(PageTreeKids, ACatalogWhosePageTreeIsNoObjectGetsAnEmptyOne) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 9 0 R /Lang (en) >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const CosDocument document = load(pdf.build("/Root 1 0 R"));
  for (const auto& saved : {save_document(document, SaveOptions{}), save(document, SaveOptions{})}) {
    ASSERT_TRUE(saved.has_value());
    const std::string text(saved->begin(), saved->end());
    EXPECT_EQ(text.find("/Pages null"), std::string::npos);
    const CosDocument reloaded = load(text);
    const CosDictionary* catalog = reloaded.get_object(reloaded.root_id()->number)->as_dictionary();
    ASSERT_NE(catalog, nullptr);
    EXPECT_NE(catalog->get("Lang"), nullptr);
    const CosDictionary* tree = reloaded.resolve(*catalog->get("Pages"))->as_dictionary();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->get_integer("Count"), 0);
    if (testing::qpdf_available()) {
      EXPECT_EQ(save_check::qpdf_check(*saved).exit_code, 0) << save_check::qpdf_check(*saved).output;
    }
  }
}

// A sound tree is never rewritten: an update of it holds only what changed.
TEST(PageTreeKids, ASoundTreeIsLeftAsItIs) {
  const std::string file = three_pages();
  CosDocument document = load(file);
  CosDictionary info;
  info.set("Title", CosObject(CosString::from_text("updated")));
  document.set_trailer_entry("Info", CosObject(ObjectId{document.add_object(std::move(info)), 0}));
  const auto updated = save(document, SaveOptions{});
  ASSERT_TRUE(updated.has_value());
  const std::string appended(updated->begin() + static_cast<std::ptrdiff_t>(file.size()), updated->end());
  EXPECT_EQ(appended.find("/Kids"), std::string::npos) << appended;
}

// A byte before the header, offsets counted from the header: startxref names "xref" in that
// count, while from the start of the file it names the line break before it. The update keeps
// the file's own count, for its /Prev and its own offsets alike.
TEST(IncrementalUpdate, OffsetsCountedFromTheHeaderStaySo) {
  const std::string file = " " + three_pages();
  const std::size_t stated = std::stoul(file.substr(file.rfind("startxref\n") + 10));
  ASSERT_EQ(file.substr(stated + 1, 4), "xref");

  CosDocument document = load(file);
  ASSERT_EQ(document.sections().size(), 1U);
  CosDictionary info;
  info.set("Title", CosObject(CosString::from_text("updated")));
  document.set_trailer_entry("Info", CosObject(ObjectId{document.add_object(std::move(info)), 0}));
  const auto updated = save(document, SaveOptions{});
  ASSERT_TRUE(updated.has_value());
  const std::string text(updated->begin(), updated->end());
  EXPECT_NE(text.find("/Prev " + std::to_string(stated) + ">>"), std::string::npos) << text.substr(file.size());
  const std::size_t new_xref = std::stoul(text.substr(text.rfind("startxref\n") + 10));
  EXPECT_EQ(text.substr(new_xref + 1, 4), "xref");

  const CosDocument reloaded = load(text);
  EXPECT_TRUE(reloaded.repair_notes().empty());
  EXPECT_EQ(reloaded.sections().size(), 2U);
  EXPECT_EQ(page_count(reloaded), kPages);
  if (testing::qpdf_available()) {
    const auto report = save_check::qpdf_check(*updated);
    EXPECT_EQ(report.exit_code, 0) << report.output;
    EXPECT_EQ(report.output.find("reconstruct"), std::string::npos) << report.output;
  }
}

// startxref names the white space three bytes before "xref": the file loads from the chain,
// and an update must point its /Prev at "xref" itself so that qpdf reads it without
// reconstructing.
TEST(IncrementalUpdate, PrevNamesWhereThePreviousSectionReallyIs) {
  std::string file = three_pages();
  const std::size_t xref_at = file.rfind("\nxref\n") + 1;
  file.insert(xref_at, "\n\n\n");
  const std::size_t stated = std::stoul(file.substr(file.rfind("startxref\n") + 10));
  ASSERT_EQ(stated, xref_at);  // the inserted bytes now stand where startxref points

  CosDocument document = load(file);
  EXPECT_TRUE(document.repair_notes().empty());
  ASSERT_EQ(document.sections().size(), 1U);
  EXPECT_EQ(document.sections().back().offset, stated);
  EXPECT_EQ(document.sections().back().skipped, 3U);

  CosDictionary info;
  info.set("Title", CosObject(CosString::from_text("updated")));
  document.set_trailer_entry("Info", CosObject(ObjectId{document.add_object(std::move(info)), 0}));
  const auto updated = save(document, SaveOptions{});
  ASSERT_TRUE(updated.has_value());
  const std::string text(updated->begin(), updated->end());
  ASSERT_EQ(text.substr(0, file.size()), file);
  EXPECT_NE(text.find("/Prev " + std::to_string(stated + 3)), std::string::npos);

  const CosDocument reloaded = load(text);
  EXPECT_TRUE(reloaded.repair_notes().empty());
  EXPECT_EQ(reloaded.sections().size(), 2U);
  EXPECT_EQ(page_count(reloaded), kPages);
  if (testing::qpdf_available()) {
    const auto report = save_check::qpdf_check(*updated);
    EXPECT_EQ(report.exit_code, 0) << report.output;
    EXPECT_EQ(report.output.find("reconstruct"), std::string::npos) << report.output;
  }
}

}  // namespace
}  // namespace quirelet::cos
