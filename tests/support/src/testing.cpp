#include "quirelet/testing/testing.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace quirelet::testing {

std::optional<std::filesystem::path> corpus_dir() {
  const char* configured = std::getenv("QUIRELET_CORPUS");
  if (configured == nullptr || *configured == '\0') return std::nullopt;
  std::error_code ec;
  std::filesystem::path dir(configured);
  if (!std::filesystem::is_regular_file(dir / "manifest.tsv", ec)) return std::nullopt;
  return dir;
}

std::vector<std::filesystem::path> corpus_pdfs() {
  std::vector<std::filesystem::path> files;
  const auto dir = corpus_dir();
  if (!dir) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*dir)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".pdf") files.push_back(entry.path());
  }
  std::ranges::sort(files);
  return files;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int PdfBuilder::add(std::string_view body) {
  bodies_.emplace_back(body);
  return static_cast<int>(bodies_.size());
}

int PdfBuilder::add_stream(std::string_view dict_entries, std::string_view data) {
  std::string body = "<< " + std::string(dict_entries) + " /Length " + std::to_string(data.size()) +
                     " >>\nstream\n" + std::string(data) + "\nendstream";
  return add(body);
}

std::string PdfBuilder::build(std::string_view trailer_entries, std::string_view version) const {
  std::string out = "%PDF-" + std::string(version) + "\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies_[i] + "\nendobj\n";
  }
  const std::size_t xref_at = out.size();
  out += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[21];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " " + std::string(trailer_entries) +
         " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  return out;
}

}  // namespace quirelet::testing
