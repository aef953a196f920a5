#pragma once
// A one-page dynamic XFA form for the window tests of forms and their scripts.
#include <string>
#include <string_view>

#include "quirelet/testing/testing.hpp"

namespace quirelet::gui::testing_pages {

// A 400 x 300 point page laid out by XFA: `fields` (template XML) stand top to bottom in the
// subform "form1" inside a 360 x 260 point content area 20 points from the corner, and `data`
// is the datasets' data element's content.
inline std::string xfa_form_pdf(std::string_view fields, std::string_view data) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>");
  pdf.add(
      "<< /Fields [] /NeedsRendering true /XFA [(preamble) 5 0 R (template) 6 0 R (datasets) 7 0 R "
      "(postamble) 8 0 R] >>");
  pdf.add_stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">");
  pdf.add_stream("",
                 "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\" "
                 "layout=\"tb\"><pageSet><pageArea name=\"P\"><contentArea x=\"20pt\" y=\"20pt\" w=\"360pt\" "
                 "h=\"260pt\"/><medium short=\"300pt\" long=\"400pt\" orientation=\"landscape\"/></pageArea>"
                 "</pageSet>" +
                     std::string(fields) + "</subform></template>");
  pdf.add_stream("", "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data>" +
                         std::string(data) + "</xfa:data></xfa:datasets>");
  pdf.add_stream("", "</xdp:xdp>");
  return pdf.build("/Root 1 0 R");
}

}  // namespace quirelet::gui::testing_pages
