#pragma once
// Small documents the program tests write before running it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {

// US Letter pages, each showing its own line of text in Helvetica.
inline std::string text_document(const std::vector<std::string>& lines) {
  quirelet::testing::PdfBuilder pdf;
  std::string kids;
  for (std::size_t i = 0; i < lines.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(lines.size()) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 24 Tf 72 700 Td (" + lines[i] + ") Tj ET");
  }
  return pdf.build("/Root 1 0 R");
}

// A printed form: a label with a line of underscores, a box to tick with its label on the right,
// and an empty frame under a heading.
inline std::string flat_form() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>");
  pdf.add_stream("",
                 "BT /F1 12 Tf 72 700 Td (Full name:) Tj ET\n"
                 "BT /F1 12 Tf 140 700 Td (____________________) Tj ET\n"
                 "72 650 10 10 re S\n"
                 "BT /F1 12 Tf 86 651 Td (I agree) Tj ET\n"
                 "BT /F1 12 Tf 72 600 Td (Comments) Tj ET\n"
                 "72 540 300 40 re S\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  return pdf.build("/Root 1 0 R");
}

// A dynamic XFA form on one placeholder page: a row 40 points tall repeats once per data record
// down content areas 100 points tall, so two rows fill a laid-out page.
inline std::string dynamic_xfa_form(int rows) {
  const std::string xfa_template =
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\" layout=\"tb\">"
      "<pageSet><pageArea name=\"P\"><contentArea x=\"36pt\" y=\"36pt\" w=\"540pt\" h=\"100pt\"/>"
      "<medium short=\"612pt\" long=\"792pt\"/></pageArea></pageSet>"
      "<subform name=\"row\" layout=\"tb\"><occur min=\"0\" max=\"-1\"/>"
      "<field name=\"item\" w=\"200pt\" h=\"40pt\"><ui><textEdit/></ui></field></subform>"
      "</subform></template>";
  std::string data = "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>";
  for (int i = 1; i <= rows; ++i) data += "<row><item>Item " + std::to_string(i) + "</item></row>";
  data += "</form1></xfa:data></xfa:datasets>";
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add(
      "<< /Fields [] /NeedsRendering true /XFA [(preamble) 5 0 R (template) 6 0 R (datasets) 7 0 R "
      "(postamble) 8 0 R] >>");
  pdf.add_stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">");
  pdf.add_stream("", xfa_template);
  pdf.add_stream("", data);
  pdf.add_stream("", "</xdp:xdp>");
  return pdf.build("/Root 1 0 R");
}

// A 32 x 20 JPEG written by libjpeg-turbo's own cjpeg from a small colour ramp; its path.
inline std::string make_jpeg(const std::filesystem::path& folder, const std::string& name) {
  std::string ppm = "P6\n32 20\n255\n";
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 32; ++x) ppm += {static_cast<char>(x * 8), static_cast<char>(y * 12), static_cast<char>(100)};
  }
  const std::string source = (folder / (name + ".ppm")).string();
  std::ofstream(source, std::ios::binary) << ppm;
  const std::string target = (folder / name).string();
  const auto run = quirelet::testing::run_program({"/usr/bin/cjpeg", "-outfile", target, source});
  EXPECT_EQ(run.exit_code, 0);
  return target;
}

}  // namespace quirelet::cli
