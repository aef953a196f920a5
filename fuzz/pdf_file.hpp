// A whole PDF file around object bodies, for targets that draw or interpret a document built
// from their input: the bodies become objects 1, 2, ... in order, object 1 is the catalog, and a
// classic cross-reference table points at each of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quirelet::fuzz {

inline std::string pdf_file(const std::vector<std::string>& bodies) {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (const std::string& body : bodies) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    const std::string line = std::to_string(offset);
    out += std::string(10 - line.size(), '0') + line + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace quirelet::fuzz
