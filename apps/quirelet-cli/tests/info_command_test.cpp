// `Vellumor-cli info`, run as the real program on files the tests make.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using quirelet::testing::PdfBuilder;
using quirelet::testing::ProgramStreams;

using InfoCommand = ProgramFolder;

// A document of `pages` pages, the first rotated a quarter turn, with a title and labels.
std::string sample_document(int pages) {
  PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >> 2 << /S /D /P (A-) >>] >> >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.add("<< /Title (Quarterly report) /Producer (tests) >>");
  for (int i = 0; i < pages; ++i) {
    pdf.add(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89]") + (i == 0 ? " /Rotate 90" : "") +
            " >>");
  }
  return pdf.build("/Root 1 0 R /Info 3 0 R");
}

TEST_F(InfoCommand, SummarisesTheDocument) {
  const std::string path = write("report.pdf", sample_document(20));
  const ProgramStreams got = run({"info", path});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const json summary = json::parse(got.out);
  EXPECT_EQ(summary["pages"], 20);
  EXPECT_EQ(summary["title"], "Quarterly report");
  EXPECT_EQ(summary["author"], nullptr);
  EXPECT_EQ(summary["file"], path);
  EXPECT_EQ(summary["file_size"], fs::file_size(path));
  EXPECT_EQ(summary["page_labels"], json::parse(R"(["i", "ii", "A-1", "A-2", "A-3", "A-4", "A-5", "A-6"])"));
  // A quarter turn swaps the displayed sides; single precision shows through the double.
  EXPECT_EQ(summary["first_page_pt"], json::array({841.8900146484375, 595.280029296875}));
  EXPECT_EQ(summary["xfa"], nullptr);
  EXPECT_EQ(summary["encrypted"], false);
  // Keys come out sorted, two spaces per level.
  EXPECT_EQ(got.out.rfind("{\n  \"annotations\": 0,\n  \"attachments\": 0,\n  \"author\": null,", 0), 0u);
  EXPECT_EQ(got.out.back(), '\n');
}

// A trailer that names an encryption dictionary the file does not hold: the file is read as
// unencrypted, and everything in it is still listed.
TEST_F(InfoCommand, MissingEncryptionDictionaryReadsAsUnencrypted) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Title (Minutes) >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (Read me) >>");
  const std::string path = write("dangling.pdf", pdf.build("/Root 1 0 R /Info 3 0 R /Encrypt 99 0 R"));
  const ProgramStreams got = run({"info", path});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const json summary = json::parse(got.out);
  EXPECT_EQ(summary["encrypted"], false);
  EXPECT_EQ(summary["annotations"], 1);
  EXPECT_EQ(summary["title"], "Minutes");
  EXPECT_EQ(summary["warnings"], json::array());
}

TEST_F(InfoCommand, DocumentWithoutPagesIsNotReadable) {
  // The inspection refuses a document whose page tree holds no page, whatever else it reads.
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const std::string path = write("empty.pdf", pdf.build("/Root 1 0 R"));
  const ProgramStreams got = run({"info", path});
  EXPECT_EQ(got.exit_code, 1);
  EXPECT_EQ(got.err, "Vellumor-cli: the file is not a readable PDF: the document has no pages\n");
}

// A stray brace where a value belongs in a page's resources costs that value, not the page: qpdf
// and mutool read and draw such a page, and so do we.
TEST_F(InfoCommand, StrayBraceInResourcesKeepsThePage) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /ColorSpace << /C5 [/DeviceN [/Cyan 5 "
      "/Magenta] /DeviceCMYK {}] >> >> /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 rg 20 20 160 160 re f");
  const std::string input = write("brace.pdf", pdf.build("/Root 1 0 R"));
  const auto oracle = quirelet::testing::run_program({"/usr/bin/qpdf", "--show-npages", input});
  if (oracle.exit_code == 0 || oracle.exit_code == 3) {
    EXPECT_EQ(std::stoi(oracle.output), 1);
  }

  const ProgramStreams got = run({"info", input});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(json::parse(got.out)["pages"], 1);
  const std::string image = path("page.pam");
  const ProgramStreams drawn = run({"render", input, "--dpi", "72", "--out", image});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const std::vector<std::uint8_t> pam = quirelet::testing::read_file(image);
  const std::string header = "P7\nWIDTH 200\nHEIGHT 200\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  ASSERT_EQ(pam.size(), header.size() + 200 * 200 * 4);
  ASSERT_EQ(std::string(pam.begin(), pam.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
  const std::size_t centre = header.size() + (100 * 200 + 100) * 4;
  EXPECT_EQ(pam[centre], 0);  // the page's content is drawn: blue in the middle
  EXPECT_EQ(pam[centre + 2], 255);
  const std::string peer_image = path("peer.pam");
  if (quirelet::testing::run_program({"/usr/bin/mutool", "draw", "-r", "72", "-o", peer_image, input}).exit_code == 0) {
    const std::vector<std::uint8_t> peer = quirelet::testing::read_file(peer_image);
    ASSERT_GT(peer.size(), centre + 3);
    EXPECT_EQ(std::vector<std::uint8_t>(peer.begin() + static_cast<std::ptrdiff_t>(centre),
                                        peer.begin() + static_cast<std::ptrdiff_t>(centre + 3)),
              std::vector<std::uint8_t>(pam.begin() + static_cast<std::ptrdiff_t>(centre),
                                        pam.begin() + static_cast<std::ptrdiff_t>(centre + 3)));
  }
}

// Two push buttons on one page, written with a table that reads cleanly but whose subsection
// stops at object 2 and points past the end of the file for both of its objects.
std::string buttons_with_offsets_past_the_end() {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (b1) /Rect [50 600 150 620] /P 3 0 R >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (b2) /Rect [50 560 150 580] /P 3 0 R >>");
  std::string file = pdf.build("/Root 1 0 R");
  file.erase(file.rfind("\nxref\n") + 1);
  const std::size_t table = file.size();
  file += "xref\n0 3\n0000000000 65535 f \n0000000999 00000 n \n0000001999 00000 n \n";
  file += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  return file;
}

TEST_F(InfoCommand, RepairedFileKeepsItsFormFields) {
  const std::string input = write("buttons.pdf", buttons_with_offsets_past_the_end());
  // qpdf reconstructs the table and finds both buttons.
  const auto oracle = quirelet::testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=acroform", input});
  if (oracle.exit_code == 0 || oracle.exit_code == 3) {
    EXPECT_EQ(json::parse(oracle.output).at("acroform").at("fields").size(), 2u);
  }

  const ProgramStreams got = run({"info", input});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const json summary = json::parse(got.out);
  EXPECT_EQ(summary["pages"], 1);
  EXPECT_EQ(summary["fields"], 2);

  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "buttons.pdf"}},
    {"tool": "form_fields", "args": {"doc": 1}}])");
  const ProgramStreams listed = run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const std::vector<json> steps = printed_steps(listed.out);
  ASSERT_EQ(steps.size(), 2u) << listed.out;
  std::vector<std::string> names;
  for (const json& field : steps[1].at("fields")) names.push_back(field.at("name"));
  EXPECT_EQ(names, (std::vector<std::string>{"b1", "b2"}));
}

TEST_F(InfoCommand, FailuresNameTheirCause) {
  const std::string folder = folder_.string();
  const std::string missing = path("missing.pdf");
  const std::string text = write("notes.txt", "just some words\n");
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  const Case cases[] = {
      {{"info"}, "Vellumor-cli: info: missing file\n"},
      {{"info", "--password", "x"}, "Vellumor-cli: info: missing file\n"},
      {{"info", missing}, "Vellumor-cli: " + missing + ": No such file or directory\n"},
      {{"info", folder}, "Vellumor-cli: " + folder + ": Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ProgramStreams got = run(c.words);
    EXPECT_EQ(got.exit_code, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, c.err);
  }
  const ProgramStreams not_pdf = run({"info", text});
  EXPECT_EQ(not_pdf.exit_code, 1);
  EXPECT_EQ(not_pdf.err.rfind("Vellumor-cli: the file is not a readable PDF", 0), 0u) << not_pdf.err;
}

TEST_F(InfoCommand, EncryptedDocumentsNeedTheirPassword) {
  QUIRELET_REQUIRE_QPDF();
  const std::string plain = sample_document(2);
  const auto encrypted = quirelet::testing::run_qpdf("--encrypt secret owner 256 --", quirelet::testing::bytes(plain));
  ASSERT_EQ(encrypted.exit_code, 0) << encrypted.messages;
  const std::string path = write("locked.pdf", std::string(encrypted.output.begin(), encrypted.output.end()));
  const ProgramStreams without = run({"info", path});
  EXPECT_EQ(without.exit_code, 1);
  EXPECT_EQ(without.err, "Vellumor-cli: the document is protected by a password\n");
  const ProgramStreams wrong = run({"info", path, "--password", "guess"});
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.err, "Vellumor-cli: the password is incorrect\n");
  const ProgramStreams right = run({"info", path, "--password", "secret"});
  ASSERT_EQ(right.exit_code, 0) << right.err;
  const json summary = json::parse(right.out);
  EXPECT_EQ(summary["encrypted"], true);
  EXPECT_EQ(summary["pages"], 2);
}

// Passwords of the older revisions are PDFDocEncoding bytes (a tab has none and is left out, the
// euro sign is A0); an AES-256 password that SASLprep refuses (a tab) is tried as its own bytes,
// as qpdf hashes it.
TEST_F(InfoCommand, PasswordsArePreparedForTheirRevision) {
  QUIRELET_REQUIRE_QPDF();
  const std::string plain = sample_document(1);
  struct Case {
    std::string_view name, qpdf_options, given;
    int want_exit;
  };
  const Case cases[] = {
      {"tab left out", "--allow-weak-crypto --password-mode=bytes --encrypt 'ab' own 128 --use-aes=n --", "a\tb", 0},
      {"euro sign as its byte", "--allow-weak-crypto --encrypt 'a\u20acb' own 128 --use-aes=n --", "a\u20acb", 0},
      {"prohibited character tried as its bytes", "--encrypt 'a\tb' own 256 --", "a\tb", 0},
      {"and then compared as any password", "--encrypt 'a\tb' own 256 --", "a\tc", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto encrypted = quirelet::testing::run_qpdf(std::string(c.qpdf_options), quirelet::testing::bytes(plain));
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.messages;
    const std::string path = write("prepared.pdf", std::string(encrypted.output.begin(), encrypted.output.end()));
    const ProgramStreams got = run({"info", path, "--password", std::string(c.given)});
    EXPECT_EQ(got.exit_code, c.want_exit) << got.err;
    if (c.want_exit == 0) {
      EXPECT_EQ(got.err, "");
      EXPECT_EQ(json::parse(got.out)["encrypted"], true);
    } else {
      EXPECT_EQ(got.err, "Vellumor-cli: the password is incorrect\n");
    }
  }
}

// The file holds one placeholder page; the layout's pages are those every engine-backed
// command works on, so `info` and `doc_info` must report the same layout.
TEST_F(InfoCommand, DynamicXfaFormReportsItsLayout) {
  struct Case {
    int rows;
    int laid_out_pages;
  };
  for (const Case c : {Case{1, 1}, Case{5, 3}}) {
    SCOPED_TRACE(c.rows);
    write("form.pdf", dynamic_xfa_form(c.rows));
    const ProgramStreams got = run({"info", path("form.pdf")});
    ASSERT_EQ(got.exit_code, 0) << got.err;
    const json summary = json::parse(got.out);
    EXPECT_EQ(summary["pages"], 1);
    EXPECT_EQ(summary["xfa"], "dynamic");
    const json layout = summary["xfa_layout"];
    ASSERT_TRUE(layout.is_object()) << got.out;
    EXPECT_EQ(layout["pages"], c.laid_out_pages);
    EXPECT_EQ(layout["fields"], c.rows);
    EXPECT_TRUE(layout["warnings"].is_array());
    EXPECT_EQ(got.out.find("\"xfa_layout\": {\n    \"fields\""), got.out.find("\"xfa_layout\""));

    const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "form.pdf"}},
        {"tool": "doc_info", "args": {"doc": 1}}])");
    const ProgramStreams tools = run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(tools.exit_code, 0) << tools.err;
    const std::vector<json> steps = printed_steps(tools.out);
    ASSERT_EQ(steps.size(), 2u) << tools.out;
    const json& report = steps[1];
    // The session holds the laid-out form, whose real pages and fields make it read as static.
    EXPECT_EQ(report["xfa"], "static");
    EXPECT_EQ(report["xfa_layout"], layout);
    EXPECT_EQ(report["pages"].size(), static_cast<std::size_t>(c.laid_out_pages));
    EXPECT_TRUE(report["xfa_warnings"].is_array());
  }
}

// Writes two dynamic forms with Python's zlib, each a few hundred kilobytes in the file: big.pdf,
// whose datasets packet inflates past the 64 MiB a packet may hold, and two.pdf, whose two
// datasets packets of 40 MiB each pass that much together.
constexpr const char* kLargePacketsWriter = R"(
import sys, zlib
folder = sys.argv[1]
template = (b'<template xmlns="http://www.xfa.org/schema/xfa-template/3.3/"><subform name="form1">'
            b'<field name="a" w="200pt" h="20pt"><ui><textEdit/></ui></field></subform></template>')
def packet(size):
    return zlib.compress(b'<!--' + b' ' * (size - 7) + b'-->', 9)
def form(name, packets):
    objects = [b'<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>',
               b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
               b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>',
               b'<< /Fields [] /NeedsRendering true /XFA [' +
               b' '.join(b'%d 0 R' % (5 + i) for i in range(len(packets) + 1)) + b'] >>',
               b'<< /Length %d >>\nstream\n' % len(template) + template + b'\nendstream']
    for data in packets:
        objects.append(b'<< /Filter /FlateDecode /Length %d >>\nstream\n' % len(data) + data + b'\nendstream')
    pdf = b'%PDF-1.7\n'
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += b'%d 0 obj\n' % number + body + b'\nendobj\n'
    xref = len(pdf)
    pdf += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
    pdf += b''.join(b'%010d 00000 n \n' % offset for offset in offsets)
    pdf += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, xref)
    open(folder + '/' + name, 'wb').write(pdf)
form('big.pdf', [packet(65 << 20)])
form('two.pdf', [packet(40 << 20), packet(40 << 20)])
)";

// A form whose packets cannot be read is still a dynamic form: the notice names why it could not
// be laid out rather than calling it no XFA form.
TEST_F(InfoCommand, DynamicFormWithTooLargePacketsSaysSo) {
  const auto written =
      quirelet::testing::run_program({"/usr/bin/python3", "-c", kLargePacketsWriter, folder_.string()}, true);
  ASSERT_EQ(written.exit_code, 0) << written.output;
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"big.pdf", "stream data could not be decoded: "},
      {"two.pdf", "the XFA packets are larger than 64 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string script = write("steps.json", std::string(R"([{"tool": "doc_open", "args": {"path": ")") + c.file +
                                                       R"("}}, {"tool": "doc_info", "args": {"doc": 1}}])");
    const ProgramStreams tools = run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(tools.exit_code, 0) << tools.err;
    const std::vector<json> steps = printed_steps(tools.out);
    ASSERT_EQ(steps.size(), 2u) << tools.out;
    EXPECT_EQ(steps[1]["xfa"], "dynamic");
    const std::string notice = std::string("This dynamic XFA form could not be laid out: ") + c.reason;
    EXPECT_NE(tools.out.find(notice), std::string::npos) << tools.out;
    EXPECT_EQ(tools.out.find("not an XFA form"), std::string::npos) << tools.out;
  }
}

}  // namespace
}  // namespace quirelet::cli
