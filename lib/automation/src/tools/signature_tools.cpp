// Signing an open document into a signature field and listing the validation of its signatures.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/digital_id_records.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/windows_store.hpp"

namespace quirelet::automation {
namespace {

// Keeps the key in the record with a null value, so that a caller sees the same set of keys for
// every signature.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// The signed flag is tested first, so the status of an empty field is never looked at. The return
// after the switch answers for a value outside the listed ones and claims no validity.
std::string_view status_word(const sign::SignatureReport& report) {
  if (!report.is_signed) return "unsigned";
  switch (report.status) {
    case sign::SignatureStatus::Valid: return "valid";
    case sign::SignatureStatus::Unknown: return "unknown";
    case sign::SignatureStatus::Invalid: return "invalid";
  }
  return "unknown";
}

// Follows the same order of cases as status_word, so the sentence and the word of one record
// agree. A new status has to be added to both.
std::string_view summary_text(const sign::SignatureReport& report) {
  if (!report.is_signed) return "Unsigned signature field";
  switch (report.status) {
    case sign::SignatureStatus::Valid: return "Signature is valid";
    case sign::SignatureStatus::Unknown: return "Signature validity is unknown";
    case sign::SignatureStatus::Invalid: return "Signature is invalid";
  }
  return "Signature validity is unknown";
}

// Turns the verdict on later changes into the word of the record. It is separate from the status:
// a valid signature may well report "allowed".
std::string_view modification_word(const sign::ChangeVerdict& verdict) {
  switch (verdict.kind) {
    case sign::ChangeVerdict::Kind::Unchanged: return "none";
    case sign::ChangeVerdict::Kind::Permitted: return "allowed";
    case sign::ChangeVerdict::Kind::NotPermitted: return "disallowed";
  }
  return "none";
}

// JSON has no notation for NaN or infinity, so such a coordinate becomes null and the other ones
// of the rectangle survive.
Json finite_or_null(float value) {
  return std::isfinite(value) ? Json(value) : Json(nullptr);
}

// The widget rectangle in display coordinates of its page, when it is shown on one.
Json display_rect(const engine::DocumentSession& document, const sign::SignatureReport& report) {
  if (!report.page_index || !report.rect || !report.visible) return nullptr;
  // The page index comes from the report, so it is checked against the inspected pages before it
  // is used as a subscript.
  if (*report.page_index >= document.inspection.pages.size()) return nullptr;
  const render::PageGeometry geometry = render::page_geometry(document.inspection.pages[*report.page_index]);
  const content::Rect& r = *report.rect;
  const auto shown = geometry.to_display_rect(
      {static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1), static_cast<float>(r.y1)});
  // The conversion can swap corners, for instance on a turned page, so the edges are sorted again.
  // Shown corners (200, 90) and (100, 50) give [100, 50, 200, 90], that is left, top, right,
  // bottom with the smaller values first.
  return Json::array({finite_or_null(std::fmin(shown[0], shown[2])), finite_or_null(std::fmin(shown[1], shown[3])),
                      finite_or_null(std::fmax(shown[0], shown[2])), finite_or_null(std::fmax(shown[1], shown[3]))});
}

Json describe_signature(const engine::DocumentSession& document, const sign::SignatureReport& report) {
  Json chain = Json::array();
  // Starts at 1 because the first entry of the chain is left to the "certificate" key, which is
  // filled from signer_certificate. A chain of three thus lists two entries, and an empty or
  // single one lists none.
  for (std::size_t i = 1; i < report.certificate_chain.size(); ++i) {
    chain.push_back(describe_digital_id(report.certificate_chain[i]));
  }
  Json changes = Json::array();
  for (const std::string& category : report.changes.categories) changes.push_back(category);
  Json details = Json::array();
  for (const std::string& sentence : report.sentences) details.push_back(sentence);
  // Values that do not apply are null instead of missing: "certify" without a certification,
  // "page" without a page. The page index is counted from 0 inside and reported from 1.
  return Json{
      {"algorithm", optional_text(report.algorithm_text)},
      {"certificate", report.signer_certificate ? describe_digital_id(*report.signer_certificate) : Json(nullptr)},
      {"certify", report.certified ? Json(report.permission) : Json(nullptr)},
      {"chain", std::move(chain)},
      {"changes", std::move(changes)},
      {"contact", optional_text(report.contact_info)},
      {"date", optional_text(report.modification_text)},
      {"details", std::move(details)},
      {"field", report.field_name},
      {"location", optional_text(report.location)},
      {"modification", modification_word(report.changes)},
      {"page", report.page_index ? Json(*report.page_index + 1) : Json(nullptr)},
      {"reason", optional_text(report.reason)},
      {"rect", display_rect(document, report)},
      {"revision", report.revision},
      {"signed", report.is_signed},
      {"signer", optional_text(report.signer_name)},
      {"status", status_word(report)},
      {"sub_filter", optional_text(report.subfilter)},
      {"summary", summary_text(report)},
      {"timestamp", report.has_timestamp_token},
      {"timestamp_time", report.timestamp_time ? Json(report.timestamp_time->to_text()) : Json(nullptr)},
      {"visible", report.visible},
  };
}

// The record of a report the caller hands over, such as the signature just made, which the
// signing tool describes after looking the document's signatures up again.
Json describe_signature_report(sign::SignatureReport report, const engine::DocumentSession& document) {
  return describe_signature(document, report);
}

// Reads the reports already held with the open document and does no validation of its own. Empty
// signature fields are listed too, and only "signed" and "all_valid" leave them aside.
std::expected<Json, ToolError> sign_list(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto& reports = *(*document)->features.signatures;
  Json records = Json::array();
  std::size_t signed_count = 0;
  bool all_valid = true;
  for (const sign::SignatureReport& report : reports) {
    records.push_back(describe_signature(**document, report));
    if (report.is_signed) {
      ++signed_count;
      // An unknown status also breaks all_valid; only a signature reported as valid keeps it true.
      all_valid = all_valid && report.status == sign::SignatureStatus::Valid;
    }
  }
  // Without a signed field all_valid would still be true from its initial value, so the count is
  // tested as well. Two valid signatures and one empty field give count 3, signed 2 and all_valid
  // true.
  return Json{{"all_valid", signed_count > 0 && all_valid},
              {"count", reports.size()},
              {"signatures", std::move(records)},
              {"signed", signed_count}};
}

// The prefix of the id decides the source: "keychain:" fails at once, "windows:" is looked up in
// the certificate store, and any other text is taken as the path of a digital ID file. The
// password argument is read only for a file.
std::expected<sign::DigitalId, ToolError> read_signing_id(ToolSession& session, const Json& args, std::string_view id) {
  if (id.starts_with("keychain:")) {
    return std::unexpected(ToolError::failure(std::string(id) + ": Keychain identities are only available on macOS"));
  }
  if (id.starts_with("windows:")) {
    auto found = sign::find_windows_store_id(session.certificate_store, id);
    if (!found) return std::unexpected(ToolError::from_sign_error(found.error()));
    return std::move(*found);
  }
  // The file is only read, hence false; the path still goes through the same resolving step as the
  // output path.
  const auto path = resolve_tool_path(session, id, false);
  if (!path) return std::unexpected(path.error());
  const auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  const auto password = get_str_arg(args, "password");
  if (!password) return std::unexpected(password.error());
  auto digital_id = sign::read_digital_id(bytes->span(), password->value_or(""));
  if (!digital_id) {
    return std::unexpected(ToolError::from_digital_id_error(digital_id.error()));
  }
  return std::move(*digital_id);
}

// Yields 0 for no certification and otherwise the permission level from 1 to 3, given either as a
// word or as the number itself. "form_fill" and 2 mean the same.
std::expected<std::uint8_t, ToolError> read_certify(const Json& args) {
  const Json* value = find_arg(args, "certify");
  if (value == nullptr || value->is_null()) return 0;
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    if (text == "no_changes") return 1;
    if (text == "form_fill") return 2;
    if (text == "comments") return 3;
    return std::unexpected(ToolError::invalid_argument("unknown certify level " + quote_text(text) +
                                                       " (no_changes, form_fill, comments)"));
  }
  // Negative numbers and fractions are not held as unsigned, so they fall through to the error at
  // the end, as do booleans, arrays and objects.
  if (value->is_number_unsigned()) {
    const auto level = value->get<std::uint64_t>();
    // The range is tested on the 64-bit value, before narrowing: 257 cast to eight bits first
    // would turn into 1 and pass as a level.
    if (level >= 1 && level <= 3) return static_cast<std::uint8_t>(level);
  }
  return std::unexpected(ToolError::certify_level());
}

// The signed report of the highest revision, the last of them on a tie; none without one.
const sign::SignatureReport* latest_signed_signature(const std::vector<sign::SignatureReport>& reports) {
  const sign::SignatureReport* newest = nullptr;
  for (const sign::SignatureReport& report : reports) {
    // Comparing with >= lets a later report replace an earlier one of the same revision. For
    // revisions 1, 3, 3 the third report is returned.
    if (report.is_signed && (newest == nullptr || report.revision >= newest->revision)) newest = &report;
  }
  return newest;
}

// Reads and checks its arguments first, then signs, writes the file and reloads the session from
// the signed bytes, in that order. An error in an argument therefore leaves both the disk and the
// open document as they were.
std::expected<Json, ToolError> sign_document(ToolSession& session, const Json& args) {
  const auto id_text = require_str_arg(args, "id");
  if (!id_text) return std::unexpected(id_text.error());
  auto digital_id = read_signing_id(session, args, *id_text);
  if (!digital_id) return std::unexpected(digital_id.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::uint64_t doc_id = (*document)->id;

  sign::SignOptions options;
  const Json* field = find_arg(args, "field");
  // An explicit null counts as no field given, and the field name in the options keeps its
  // default.
  if (field != nullptr && !field->is_null()) {
    if (!field->is_string()) return std::unexpected(ToolError::invalid_argument("field must be a string"));
    options.field_name = field->get<std::string>();
  }
  const std::size_t page_count = (*document)->inspection.pages.size();
  const Json* page = find_arg(args, "page");
  if (page != nullptr && !page->is_null()) {
    if (!page->is_number_integer()) return std::unexpected(ToolError::invalid_argument("page must be an integer"));
    // An unsigned value of 2^63 or more does not fit the signed type, so it is mapped to -1, which
    // the range test below rejects. The message still shows the number as it was passed, because
    // it prints the JSON value.
    const std::int64_t number =
        page->is_number_unsigned() && page->get<std::uint64_t>() >= (1ULL << 63) ? -1 : page->get<std::int64_t>();
    if (number < 1 || static_cast<std::uint64_t>(number) > page_count) {
      return std::unexpected(ToolError::invalid_argument("page " + page->dump() + " does not exist"));
    }
    // Callers count pages from 1 and the options from 0: page 3 becomes index 2.
    options.page_index = static_cast<std::uint64_t>(number - 1);
  }
  const auto rect = get_rect_arg(args);
  if (!rect) return std::unexpected(rect.error());
  if (*rect) {
    // Needed although a given page was checked above: without a page argument the index has its
    // default, which does not exist in a document with no pages.
    if (options.page_index >= page_count) {
      return std::unexpected(
          ToolError::invalid_argument("page " + std::to_string(options.page_index + 1) + " does not exist"));
    }
    const render::PageGeometry geometry = render::page_geometry((*document)->inspection.pages[options.page_index]);
    const auto& shown = **rect;
    // The rectangle arrives in display coordinates and the signature needs page coordinates, so
    // two opposite corners are converted. This is the reverse of what display_rect does for the
    // listing.
    const auto a = geometry.to_pdf_point32({static_cast<float>(shown[0]), static_cast<float>(shown[1])});
    const auto b = geometry.to_pdf_point32({static_cast<float>(shown[2]), static_cast<float>(shown[3])});
    // The converted corners may come out in either order, so they are sorted into lower and upper
    // values. The size test below depends on this, as a difference could otherwise be negative.
    options.rect = {std::fmin(a[0], b[0]), std::fmin(a[1], b[1]), std::fmax(a[0], b[0]), std::fmax(a[1], b[1])};
    // The size is measured in page units after conversion, and both sides must reach 4: a box of 3
    // by 20 is refused, one of 4 by 4 is accepted.
    if (options.rect[2] - options.rect[0] < 4 || options.rect[3] - options.rect[1] < 4) {
      return std::unexpected(ToolError::signature_rect_too_small());
    }
    options.visible = true;
  }
  const auto level = read_certify(args);
  if (!level) return std::unexpected(level.error());
  // Both fields are set from one level so that they cannot disagree: 0 gives no certification, 2
  // gives a certification with permission 2.
  options.certify = *level != 0;
  options.mdp_permission = *level;

  const auto out_text = require_str_arg(args, "out");
  if (!out_text) return std::unexpected(out_text.error());
  // Resolved before signing, so that an unusable destination fails before the digital ID is used.
  const auto out = resolve_tool_path(session, *out_text, true);
  if (!out) return std::unexpected(out.error());
  // Each key is paired with the address of its option, which is valid because the options are
  // moved away only after the loop. An absent key leaves its option untouched.
  for (const auto& [key, target] : {std::pair{"reason", &options.reason}, std::pair{"location", &options.location},
                                    std::pair{"contact", &options.contact_info}}) {
    const auto text = get_str_arg(args, key);
    if (!text) return std::unexpected(text.error());
    if (*text) *target = std::string(**text);
  }

  auto bytes = session.engine.sign_field(doc_id, *digital_id, std::move(options));
  if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
  // Written before the reload, so a failed write leaves the session on the unsigned document.
  if (auto written = atomic_write(*out, bytes->span()); !written) return std::unexpected(written.error());
  const std::size_t length = bytes->size();
  // From here on the open document is the signed one, at the path given in out.
  if (auto reloaded = session.engine.reload_signed_document(doc_id, std::move(*bytes), *out); !reloaded) {
    return std::unexpected(ToolError::from_engine_error(reloaded.error()));
  }
  const auto after = resolve_document(session.engine.sessions, args);
  if (!after) return std::unexpected(after.error());
  // The new signature is found by its revision and not by field name, since the field argument is
  // optional. It has to be searched in the reloaded document, whose reports include it.
  const sign::SignatureReport* newest = latest_signed_signature(*(*after)->features.signatures);
  return Json{{"bytes", length},
              {"path", convert_path_to_text(*out)},
              {"signature", newest != nullptr ? describe_signature_report(*newest, **after) : Json(nullptr)}};
}

ToolResult sign_list_tool(ToolSession& session, const Json& args) {
  return json_output(sign_list(session, args));
}
ToolResult sign_document_tool(ToolSession& session, const Json& args) {
  return json_output(sign_document(session, args));
}

// Kept at namespace scope so that the span handed out below stays valid.
constexpr HandlerRow kRows[] = {
    {"sign_document", sign_document_tool},
    {"sign_list", sign_list_tool},
};

}  // namespace

std::span<const HandlerRow> signature_handler_rows() {
  return kRows;
}

}  // namespace quirelet::automation
