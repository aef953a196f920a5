#pragma once
// PDF/A-2b and PDF/A-3b verification: document rules over the trailer, catalog, XMP packet,
// pages and colour use, then object rules over every object of the file. Findings name their
// ISO 19005 clause. The verification only reads the document and never fails.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::preflight {

struct PdfaFinding {
  std::string clause;
  std::string message;
  std::optional<std::size_t> page;  // 0-based, in the order of flatten_page_tree
  bool fixable = false;
  friend bool operator==(const PdfaFinding&, const PdfaFinding&) = default;
};

using PdfaReport = std::vector<PdfaFinding>;

struct DocumentObject {
  cos::ObjectId id;
  cos::ObjectRef object;
};

// "PDF/A-2b" or "PDF/A-3b".
[[nodiscard]] std::string_view pdfa_level_name(bool pdfa3);

[[nodiscard]] PdfaReport verify_pdfa(const cos::CosDocument& doc, bool pdfa3);
// Every live object in ascending number, with its generation and its handle at this moment.
[[nodiscard]] std::vector<DocumentObject> document_objects(const cos::CosDocument& doc);
// An OutputIntents element with /S /GTS_PDFA1 and a DestOutputProfile entry.
[[nodiscard]] bool has_pdfa_output_intent(const cos::CosDocument& doc);
// The rules that look at one object at a time, appended to `findings`.
void check_object_rules(const cos::CosDocument& doc, bool pdfa3, const std::vector<DocumentObject>& objects,
                        const std::vector<pagetree::PageEntry>& pages, PdfaReport& findings);

}  // namespace quirelet::preflight
