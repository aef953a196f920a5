// pdfa_verify and pdfa_convert: the PDF/A findings of an open document and what it declares
// about itself, before or after converting it as one undoable edit.
#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/preflight/level.hpp"
#include "quirelet/preflight/verify.hpp"
#include "quirelet/preflight/xmp.hpp"

namespace quirelet::automation {
namespace {

using preflight::PdfaLevel;

// A missing or null level means 2b. A word the parser does not know is refused rather than
// replaced by the default.
ArgResult<PdfaLevel> read_pdfa_level(const Json& args) {
  const Json* value = find_arg(args, "level");
  if (value == nullptr || value->is_null()) return PdfaLevel::A2b;
  if (!value->is_string()) return std::unexpected(ToolError::invalid_argument("level must be a string"));
  const std::string& text = value->get_ref<const std::string&>();
  const auto level = preflight::parse_pdfa_level(text);
  if (!level) return std::unexpected(ToolError::invalid_argument("unknown PDF/A level " + text + " (2b or 3b)"));
  return *level;
}

Json issue_record(const preflight::PdfaFinding& finding) {
  Json issue = Json::object();
  issue["clause"] = finding.clause;
  issue["fixable"] = finding.fixable;
  issue["message"] = finding.message;
  // Page indices become page numbers, so index 0 is reported as 1. A finding tied to no page keeps
  // the key with a null value.
  issue["page"] = finding.page ? Json(*finding.page + 1) : Json(nullptr);
  return issue;
}

// Reports what the document says about itself, which is independent of whether the check finds it
// compliant. Missing declarations appear as null, so the keys are present either way.
Json declared_record(const preflight::ConformanceIds& ids) {
  Json declared = Json::object();
  declared["output_intents"] = ids.output_intents;
  if (ids.pdfa) {
    // The conformance letter is lowered in a copy, ASCII letters only: part 2 with "B" gives
    // "PDF/A-2b".
    std::string conformance = ids.pdfa->second;
    for (char& c : conformance)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    declared["pdfa"] = "PDF/A-" + std::to_string(ids.pdfa->first) + conformance;
  } else {
    declared["pdfa"] = nullptr;
  }
  declared["pdfua"] = ids.pdfua ? Json(*ids.pdfua) : Json(nullptr);
  return declared;
}

std::expected<Json, ToolError> verify(ToolSession& session, const Json& args) {
  const auto level = read_pdfa_level(args);
  if (!level) return std::unexpected(level.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // From here on the level is reduced to one flag, 3b or not. A further level would need more than
  // this flag here and in convert.
  const bool pdfa3 = *level == PdfaLevel::A3b;
  preflight::PdfaReport report;
  preflight::ConformanceIds ids;
  if (const auto& cos_document = (*document)->document) {
    report = preflight::verify_pdfa(*cos_document, pdfa3);
    ids = preflight::read_conformance_ids(*cos_document);
  }
  Json issues = Json::array();
  for (const preflight::PdfaFinding& finding : report) issues.push_back(issue_record(finding));
  Json result = Json::object();
  // Compliant means that there are no findings at all; a fixable finding counts against the
  // document just like any other.
  result["compliant"] = report.empty();
  result["declared"] = declared_record(ids);
  result["issues"] = std::move(issues);
  result["level"] = std::string(preflight::pdfa_level_name(pdfa3));
  return result;
}

// Reads the level and finds the document before editing, so a bad argument changes nothing.
std::expected<Json, ToolError> convert(ToolSession& session, const Json& args) {
  const auto level = read_pdfa_level(args);
  if (!level) return std::unexpected(level.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const engine::EditOperation::ConvertToPdfA operation{static_cast<std::uint8_t>(*level == PdfaLevel::A3b ? 1 : 0)};
  if (auto edited = apply_session_edit(session.engine, (*document)->id, operation); !edited)
    return std::unexpected(ToolError::from_engine_error(edited.error()));
  // Runs the full check with the same arguments, which finds the document again and so describes
  // the converted state. Findings that remain do not make the call fail; they are listed under
  // issues with compliant set to false.
  return verify(session, args);
}

ToolResult handle_pdfa_verify(ToolSession& session, const Json& args) {
  return json_output(verify(session, args));
}
ToolResult handle_pdfa_convert(ToolSession& session, const Json& args) {
  return json_output(convert(session, args));
}

}  // namespace

// Both tools answer with the same record, so a caller can compare a verify result with a later
// convert result field by field.
std::span<const HandlerRow> pdfa_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"pdfa_verify", handle_pdfa_verify},
      {"pdfa_convert", handle_pdfa_convert},
  };
  return kRows;
}

}  // namespace quirelet::automation
