#pragma once
// Small in-memory documents for the automation tests.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/automation/session/tool_session.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::automation::fixtures {

// `pages` US Letter pages; page n shows the text "Page n hello world".
inline std::string letter_pages(int pages) {
  quirelet::testing::PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; ++i) {
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i + 1) + " hello world) Tj ET");
  }
  return pdf.build("/Root 1 0 R");
}

// One US Letter page with a form: "Name" (text, "Ann", tooltip, red border, white fill), "Qty"
// (text, at most 5 characters), "Agree" (check box, off), "Colour" (radio group Red / Blue, off),
// "Items" (multi-select list a, b, c) and "Loose" (a text field whose widget is on no page).
inline std::string form_document() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 11 0 R 12 0 R] "
      "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> >> >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 9 0 R 10 0 R 11 0 R] "
      "/Resources << >> >>");
  pdf.add(
      "<< /FT /Tx /T (Name) /V (Ann) /TU (Your name) /Type /Annot /Subtype /Widget /Rect [100 600 300 620] "
      "/P 4 0 R /DA (/Helv 12 Tf 0 0 1 rg) /MK << /BC [1 0 0] /BG [1] >> /BS << /W 2 /S /D >> >>");
  pdf.add("<< /FT /Tx /T (Qty) /MaxLen 5 /Type /Annot /Subtype /Widget /Rect [100 550 200 570] /P 4 0 R >>");
  pdf.add(
      "<< /FT /Btn /T (Agree) /V /Off /AS /Off /Type /Annot /Subtype /Widget /Rect [100 500 120 520] /P 4 0 R "
      "/AP << /N << /Yes 13 0 R /Off 13 0 R >> >> >>");
  pdf.add("<< /FT /Btn /Ff 32768 /T (Colour) /V /Off /Kids [9 0 R 10 0 R] >>");
  pdf.add(
      "<< /Parent 8 0 R /Type /Annot /Subtype /Widget /Rect [100 450 120 470] /P 4 0 R /AS /Off "
      "/AP << /N << /Red 13 0 R /Off 13 0 R >> >> >>");
  pdf.add(
      "<< /Parent 8 0 R /Type /Annot /Subtype /Widget /Rect [130 450 150 470] /P 4 0 R /AS /Off "
      "/AP << /N << /Blue 13 0 R /Off 13 0 R >> >> >>");
  pdf.add(
      "<< /FT /Ch /Ff 2097152 /T (Items) /Opt [(a) (b) (c)] /Type /Annot /Subtype /Widget "
      "/Rect [100 300 200 400] /P 4 0 R >>");
  pdf.add("<< /FT /Tx /T (Loose) /Type /Annot /Subtype /Widget /Rect [0 0 10 10] >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  return pdf.build("/Root 1 0 R");
}

inline std::uint64_t open_in(ToolSession& session, const std::string& bytes, const std::string& name = "a.pdf") {
  return session.engine.open_bytes(name, base::SharedBytes(quirelet::testing::byte_vector(bytes)), std::nullopt)
      .value();
}

// The JSON answer of one tool call, or "error: {text}" as a JSON string.
inline Json call(ToolSession& session, std::string_view tool, std::string_view args) {
  const ToolResult result = dispatch_tool(session, tool, Json::parse(args));
  if (!result) return "error: " + result.error().text();
  const auto* json = std::get_if<Json>(&result->front());
  return json != nullptr ? *json : Json("image");
}

// A fresh empty folder below the system's temporary folder, removed by the destructor.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("quirelet-automation-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    path_ = std::filesystem::canonical(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace quirelet::automation::fixtures
