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
