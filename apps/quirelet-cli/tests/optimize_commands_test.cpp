// The optimizer's tools on the real program: an optimised and a reduced copy checked by qpdf,
// pdfinfo and pdftotext, the space audit, and the argument refusals.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Returns side * side RGB pixels, row by row: red rises with x, green with y, and blue stays at
// 128. Multiplying before dividing matters, since x / side alone would be 0 throughout. For side
// 400 the last column gives 399 * 255 / 400 = 254.
std::string ramp(std::uint32_t side) {
  std::string data;
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      data.push_back(static_cast<char>(x * 255 / side));
      data.push_back(static_cast<char>(y * 255 / side));
      data.push_back(static_cast<char>(128));
    }
  return data;
}

// Two pages of text; the first also draws a 400 x 400 image one inch wide (400 ppi) and holds
// a link to a page that does not exist.
std::string image_document() {
  // References are written by hand against the order of the add calls: pages 3 and 4, their
  // contents 5 and 6, font 7, image 8, link 9. A new object belongs at the end, or the numbers
  // must be changed with it.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  // Both pages name the image in their resources though only the first draws it; the reports still
  // count one image.
  const std::string resources = "/Resources << /Font << /F1 7 0 R >> /XObject << /Im 8 0 R >> >>";
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [9 0 R] " + resources + " >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R " + resources + " >>");
  pdf.add_stream("", "BT /F1 24 Tf 72 700 Td (Hello from the optimiser) Tj ET q 72 0 0 72 72 500 cm /Im Do Q");
  pdf.add_stream("", "BT /F1 24 Tf 72 700 Td (The second page keeps its words) Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // The pixels carry no filter, so they take 400 * 400 * 3 = 480,000 bytes and make up nearly the
  // whole file. The size checks rely on this.
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 400 /Height 400 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                 ramp(400));
  // The destination gives its page as the number 3, while the document has only two pages.
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 690 300 720] /Dest [3 /Fit] >>");
  return pdf.build("/Root 1 0 R");
}

using OptimizeCommands = ProgramFolder;

// Every tool works on the one opened document: doc_list after the optimisation shows that it was
// not modified, and the audit and the reduction then start from the same state.
TEST_F(OptimizeCommands, OptimisedAndReducedCopiesKeepPagesAndText) {
  const std::string original = image_document();
  write("in.pdf", original);
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_optimize", "args": {"doc": 1, "path": "out.pdf"}},
    {"tool": "doc_list", "args": {}},
    {"tool": "doc_audit_space", "args": {"doc": 1}},
    {"tool": "doc_reduce", "args": {"doc": 1, "path": "reduced.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 5u) << run.out;

  const Json& report = steps[1];
  EXPECT_EQ(report.at("bytes_before"), original.size());
  // The file is a little over 480,000 bytes, so a quarter is about 120,000. The copy can only get
  // under that if the image data shrinks greatly.
  EXPECT_LT(report.at("bytes_after").get<std::uint64_t>(), original.size() / 4);
  EXPECT_EQ(report.at("images"), 1);
  EXPECT_EQ(report.at("images_resampled"), 1);
  EXPECT_EQ(report.at("image_bytes_before"), 400 * 400 * 3);
  EXPECT_EQ(report.at("invalid_links"), 1);
  // The two page contents are 86 and 62 bytes long, so they fall on either side of that limit.
  EXPECT_EQ(report.at("streams_compressed"), 1);  // the second page's content is under 64 bytes
  EXPECT_EQ(report.at("discarded"), Json::array());
  EXPECT_EQ(report.at("path"), path("out.pdf"));
  // The open document is left as it was.
  EXPECT_EQ(steps[2].at("documents").at(0).at("dirty"), false);
  EXPECT_EQ(steps[2].at("documents").at(0).at("undo"), nullptr);

  // The rows must add up to the size of the file as opened, even though an optimised copy was
  // written before the audit ran. A byte left out or counted twice would change the sum.
  std::uint64_t audited = 0;
  for (const Json& row : steps[3].at("categories")) audited += row.at("bytes").get<std::uint64_t>();
  EXPECT_EQ(audited, original.size());
  EXPECT_EQ(steps[3].at("categories").size(), 16u);
  EXPECT_EQ(steps[3].at("categories").at(0).at("category"), "Images");

  EXPECT_EQ(steps[4].size(), 4u);
  // Reducing is optimising with the default settings; both copies are dated at the one instant
  // the tests fix, so nothing may make their sizes part.
  EXPECT_EQ(steps[4].at("bytes_after"), report.at("bytes_after"));
  EXPECT_EQ(steps[4].at("merged_objects"), report.at("merged_objects"));

  // The words of the input serve as the reference, page by page, so text that moved from one page
  // to the other would be noticed too.
  const auto words_before = pdftotext_pages(path("in.pdf"));
  for (const char* copy : {"out.pdf", "reduced.pdf"}) {
    EXPECT_TRUE(qpdf_checks(path(copy))) << copy;
    EXPECT_EQ(pdfinfo_facts(path(copy)).sizes.size(), 2u) << copy;
    EXPECT_EQ(pdftotext_pages(path(copy)), words_before) << copy;
  }
}

// Objects packed into object streams: the fifteen content categories together stay within the
// file, and what the file holds beyond them shows as Document Overhead. Both files are checked
// with qpdf to really keep objects in object streams.
TEST_F(OptimizeCommands, AuditOfAFileWithObjectStreamsCountsEachByteOnce) {
  // Forty bookmarks that differ in little: packed and compressed, they take a small part of
  // what they take written out one by one.
  constexpr int kBookmarks = 40;
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 6 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 24 Tf 72 700 Td (Bookmarked) Tj ET");
  // The bookmarks follow the font, object 6, so they are numbered from 7 and the last one is 6 +
  // 40 = 46.
  pdf.add("<< /Type /Outlines /First 7 0 R /Last " + std::to_string(6 + kBookmarks) + " 0 R /Count " +
          std::to_string(kBookmarks) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < kBookmarks; ++i) {
    const int number = 7 + i;
    std::string item =
        "<< /Title (Bookmark number " + std::to_string(i) + " of the list) /Parent 5 0 R /Dest [3 0 R /XYZ 72 700 0]";
    // The items form a doubly linked list, open at both ends: object 7 has no Prev and object 46
    // has no Next.
    if (i > 0) item += " /Prev " + std::to_string(number - 1) + " 0 R";
    if (i + 1 < kBookmarks) item += " /Next " + std::to_string(number + 1) + " 0 R";
    pdf.add(item + " >>");
  }
  write("in.pdf", pdf.build("/Root 1 0 R"));
  const std::string optimise = write("optimise.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_optimize", "args": {"doc": 1, "path": "packed.pdf"}}])");
  const auto packing = this->run({"run", "--script", optimise, "--root", folder_.string()});
  ASSERT_EQ(packing.exit_code, 0) << packing.err;
  std::vector<std::string> files = {path("packed.pdf")};
  // The corpus is optional. Without it the loop below checks only the file packed here.
  if (const auto corpus = quirelet::testing::corpus_dir()) {
    // Copied into the test's folder because the program is run with that folder as its root.
    std::filesystem::copy_file(*corpus / "structure" / "deb-tl-latex-extra_embedfile.pdf", path("latex.pdf"));
    files.push_back(path("latex.pdf"));
  }
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const auto xref = quirelet::testing::run_program({"/usr/bin/qpdf", "--show-xref", file});
    // qpdf marks an object kept in an object stream as compressed in this listing. Without this
    // check the audit could pass on a file that never exercises the case.
    ASSERT_NE(xref.output.find("compressed"), std::string::npos) << "no object stream in the file";
    // The path is spliced into the JSON without escaping, so it must not contain quotes or
    // backslashes.
    const std::string script = write("audit.json", R"([{"tool": "doc_open", "args": {"path": ")" + file +
                                                       R"("}}, {"tool": "doc_audit_space", "args": {"doc": 1}}])");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<Json> steps = printed_steps(run.out);
    ASSERT_EQ(steps.size(), 2u) << run.out;
    const Json& rows = steps[1].at("categories");
    ASSERT_EQ(rows.size(), 16u);
    std::uint64_t content = 0;
    // The rows have fixed places: 0 to 14 are the content categories, and 15 is the overhead.
    for (std::size_t i = 0; i < 15; ++i) content += rows.at(i).at("bytes").get<std::uint64_t>();
    const std::uint64_t size = std::filesystem::file_size(file);
    const Json& overhead = rows.at(15);
    EXPECT_EQ(overhead.at("category"), "Document Overhead");
    EXPECT_GT(content, 0u);
    // Checked apart from the sum below, which is unsigned and could hide an overcount. With
    // content 1100 in a file of 1000 bytes, an overhead wrapped round from -100 would still add up
    // to 1000.
    EXPECT_LT(content, size);
    EXPECT_EQ(content + overhead.at("bytes").get<std::uint64_t>(), size);
    // The packed bookmarks still count: their share of the stream they live in.
    EXPECT_GT(rows.at(5).at("bytes").get<std::uint64_t>(), 0u) << rows.at(5);
  }
}

TEST_F(OptimizeCommands, ACopyThatGrowsIsTheOptimisedFileWithTheToolsOwnKeysOnly) {
  // A tight file with a two-pixel image: rewriting it only adds an identifier and dates.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 4 0 R /Resources << /XObject << /I 5 0 R >> "
      ">> >>");
  pdf.add_stream("", "q 72 0 0 72 0 0 cm /I Do Q");
  // Two grey pixels at 8 bits each need exactly two bytes. Drawn one inch wide, the image has a
  // resolution of only 2 ppi, which leaves nothing to resample, and the 26-byte page content is
  // below the 64-byte limit for compression.
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 "\x10\xf0");
  const std::string original = pdf.build("/Root 1 0 R");
  write("tight.pdf", original);
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "tight.pdf"}},
    {"tool": "doc_optimize", "args": {"doc": 1, "path": "out.pdf"}},
    {"tool": "doc_reduce", "args": {"doc": 1, "path": "reduced.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 3u) << run.out;
  EXPECT_EQ(steps[1].size(), 17u) << steps[1];
  // These are the same four members as in the report on a copy that shrank, so growth adds no
  // extra entry.
  EXPECT_EQ(steps[2].size(), 4u) << steps[2];
  // Step 0 is doc_open; the two reports that follow must both admit the larger size.
  for (std::size_t k : {1u, 2u}) {
    EXPECT_EQ(steps[k].at("bytes_before"), original.size()) << k;
    EXPECT_GT(steps[k].at("bytes_after").get<std::uint64_t>(), original.size()) << k;
  }
  for (const char* copy : {"out.pdf", "reduced.pdf"}) {
    const auto written = quirelet::testing::read_file(path(copy));
    // Both copies are held to the size doc_optimize reported, so a reduction that wrote a file of
    // another size fails here.
    EXPECT_EQ(written.size(), steps[1].at("bytes_after").get<std::uint64_t>()) << copy;
    // Shows that the tool kept its own larger result and did not fall back to writing the input
    // bytes.
    EXPECT_NE(written, quirelet::testing::byte_vector(original)) << copy;
    EXPECT_TRUE(qpdf_checks(path(copy))) << copy;
  }
}

TEST_F(OptimizeCommands, RefusalsEndWithStatusOne) {
  write("in.pdf", image_document());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}}, )";
  // Each message is only a part to be found in standard error. "JPEG" and "Metadata" show that
  // names are matched by exact case, and in the last discard list the valid "metadata" comes
  // first, so the refusal has to single out the second entry.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "doc_optimize", "args": {"doc": 1}}])", "path"},
      {R"({"tool": "doc_optimize", "args": {"doc": 1, "path": "o.pdf", "color": {"compression": "png"}}}])",
       "unknown compression png (jpeg, zip, retain)"},
      {R"({"tool": "doc_optimize", "args": {"doc": 1, "path": "o.pdf", "gray": {"compression": "JPEG"}}}])",
       "unknown compression JPEG (jpeg, zip, retain)"},
      {R"({"tool": "doc_optimize", "args": {"doc": 1, "path": "o.pdf", "discard_tags": 1}}])",
       "discard_tags must be true or false"},
      {R"({"tool": "doc_optimize", "args": {"doc": 1, "path": "o.pdf", "discard": "metadata"}}])",
       "discard must be an array"},
      {R"({"tool": "doc_optimize", "args": {"doc": 1, "path": "o.pdf", "discard": ["metadata", "Metadata"]}}])",
       R"(unknown discard category "Metadata")"},
      {R"({"tool": "doc_reduce", "args": {"doc": 1, "path": "../outside.pdf"}}])", "outside"},
  };
  // The prefix opens the document and leaves the array open for the step to close. Each run starts
  // the program afresh, so the document is number 1 every time.
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  }
  // One check after the loop covers the runs that named o.pdf, since they share the folder: a
  // refused argument must leave no output behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "o.pdf"));
}

}  // namespace
}  // namespace quirelet::cli
