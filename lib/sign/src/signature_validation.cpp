// Every signature of an open document, checked in a fixed order: byte range, contents, signed
// revision, the CMS value (or the legacy form, or a document time-stamp), the digest of the
// signed bytes, the signer and its signature value; the trust stage finishes a verified one.
#include "quirelet/sign/signature_validation.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "quirelet/annot/page_annots.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/sign/cms.hpp"
#include "quirelet/sign/docmdp.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/timestamp.hpp"
#include "quirelet/sign/timestamp_search.hpp"
#include "signature_checks.hpp"

namespace quirelet::sign {
namespace {

// The switch has no default, so a compiler can warn when a new RangeProblem lacks a sentence. The
// return after it covers values outside the enumerators.
std::string_view range_sentence(RangeProblem problem) {
  switch (problem) {
    case RangeProblem::NoValidRange: return "The signature has no valid byte range.";
    case RangeProblem::DoesNotMatch: return "The signature's byte range does not match the file.";
    case RangeProblem::NotExcluded: return "The signature's byte range does not exclude exactly its contents.";
    case RangeProblem::NotHexadecimal: return "The signature contents are not hexadecimal.";
  }
  return "";
}

// Reads P from the DocMDP transform parameters and keeps the result within 1 to 3. A missing or
// unusable value gives 2, the default of the PDF standard. For example, 0 becomes 1, 7 becomes 3,
// 2.0 becomes 2, and 2.5 falls back to 2.
std::uint8_t permission_level(const cos::CosDocument& document, const std::vector<cos::CosDictEntry>& reference) {
  cos::CosDictionary dict;
  dict.entries() = reference;
  const cos::CosObject* params_entry = dict.get("TransformParams");
  if (params_entry == nullptr) return 2;
  const cos::ObjectRef params = document.resolve(*params_entry);
  const cos::CosDictionary* params_dict = dictionary_of(*params);
  const cos::CosObject* p = params_dict != nullptr ? params_dict->get("P") : nullptr;
  if (p == nullptr) return 2;
  // Clamping comes before the cast: 257 cast to eight bits first would turn into 1, while clamped
  // first it becomes 3.
  if (const auto* integer = p->as_integer()) return static_cast<std::uint8_t>(std::clamp<std::int64_t>(*integer, 1, 3));
  if (const auto* real = p->as_real()) {
    // The finite test is needed as well as the trunc test, because infinity equals its own
    // truncation and would otherwise be clamped to 3.
    if (!std::isfinite(*real) || std::trunc(*real) != *real) return 2;
    return static_cast<std::uint8_t>(std::clamp(*real, 1.0, 3.0));
  }
  return 2;
}

// Only ever sets certified to true, so the caller must clear it first. A missing Reference, one
// that is not an array, or an array without a DocMDP entry leaves the report as it was.
void read_certification(const cos::CosDocument& document, const cos::CosDictionary& value, SignatureReport& report) {
  const cos::CosObject* entry = value.get("Reference");
  if (entry == nullptr) return;
  const cos::ObjectRef resolved = document.resolve(*entry);
  const cos::CosArray* array = resolved->as_array();
  if (array == nullptr) return;
  std::vector<cos::CosObject> items(array->begin(), array->end());
  if (const auto reference = find_docmdp_reference(items, document)) {
    report.certified = true;
    report.permission = permission_level(document, *reference);
  }
}

// Called twice for one report, first on the open document and then on the signed revision. The
// second call has to replace what the first one left, which is why subfilter and certified are
// cleared before they are conditionally set.
void read_claims(const cos::CosDocument& document, const cos::CosDictionary& value, SignatureReport& report) {
  report.modification_text = text_entry(document, value, "M");
  report.reason = text_entry(document, value, "Reason");
  report.location = text_entry(document, value, "Location");
  report.contact_info = text_entry(document, value, "ContactInfo");
  report.subfilter.reset();
  if (const auto subfilter = value.get_name("SubFilter")) {
    report.subfilter = base::utf8_lossy(base::byte_view(*subfilter));
  }
  report.signer_name = text_entry(document, value, "Name");
  report.certified = false;
  read_certification(document, value, report);
}

// Each failed step adds its sentence and returns, so finish_signature_validation is reached only
// when range, digest and signature value all hold. Claims are read before the range check, so that
// a report that fails early still shows what the dictionary says.
void check_cms_signature(const ValidationInput& input, std::optional<cos::ObjectId> value_id,
                         const cos::CosDictionary& value, SignatureReport& report) {
  read_claims(input.document, value, report);
  auto signed_contents = read_signed_contents(input, value);
  if (!signed_contents) return add_failure_sentence(report, range_sentence(signed_contents.error()));
  const SignedRange range = signed_contents->range;
  // Both are set before the cryptographic checks, so a signature that fails later still tells
  // which revision it belongs to.
  report.signed_end = range.end;
  report.revision = signed_revision_number(input, range.end);
  // What the signer claimed, and whether it certified, as signed: a later update cannot restate it.
  if (const auto signed_value = signed_signature_dictionary(input, value_id, value, range.end)) {
    read_claims(signed_value->revision, signed_value->dictionary, report);
  } else {
    // Without a signed copy of the dictionary, these texts cannot be tied to the signed bytes and
    // are dropped. The subfilter stays, since the branch below still needs it to choose the
    // format.
    report.modification_text.reset();
    report.reason.reset();
    report.location.reset();
    report.contact_info.reset();
    report.signer_name.reset();
  }
  // This test comes after the second read_claims, so the signed dictionary's SubFilter picks the
  // format whenever that dictionary was found. The legacy format is handled completely by the
  // called function.
  if (report.subfilter == "adbe.x509.rsa_sha1") {
    return check_x509_rsa_sha1_signature(input, value, report, *signed_contents);
  }

  auto data = parse_signed_data(signed_contents->contents);
  if (!data) {
    // An unsupported feature is kept apart from unreadable data: the first gets its own kind of
    // sentence, the second counts as a failure.
    if (data.error().is<SignError::Unsupported>()) return add_unsupported_sentence(report, data.error().text());
    return add_failure_sentence(report, "The signature could not be read (" + data.error().fmt() + ").");
  }
  for (const std::string& note : data->notes) report.sentences.push_back(note);
  const SignerInfo& signer = data->signer;
  report.digest_algorithm = signer.digest_algorithm;
  report.has_timestamp_token = signer.has_timestamp_attribute;

  // Stays empty unless a token verifies and covers this signature but its authority is not
  // trusted. A bad token does not fail the signature; it adds a sentence, and the claimed time is
  // used.
  std::optional<UtcDateTime> unverified_timestamp;
  if (signer.timestamp_token) {
    auto token = check_timestamp_token(*signer.timestamp_token);
    if (!token) {
      // The imprint must be the digest of the signature value, not of the document. Without this
      // comparison, a genuine token made for another signature could lend its time to this one.
      report.sentences.push_back("The signature's timestamp token could not be verified (" + token.error().fmt() +
                                 ").");
    } else if (compute_digest(token->imprint_algorithm, signer.signature) != token->imprint_digest) {
      report.sentences.emplace_back("The signature's timestamp token does not cover the signature value.");
    } else {
      // The token's own certificates help to build the path, but trust is still judged against
      // input.trusted. With an empty trusted list, the time therefore ends up in
      // unverified_timestamp.
      std::vector<Certificate> pool = extract_cms_certificates(*signer.timestamp_token);
      pool.insert(pool.end(), input.trusted.begin(), input.trusted.end());
      const auto authority = extract_signer_certificate(*signer.timestamp_token);
      if (authority && tsa_trusted_at(token->gen_time, pool, input.trusted, *authority)) {
        report.timestamp_time = token->gen_time;
      } else {
        unverified_timestamp = token->gen_time;
      }
    }
  }

  std::vector<std::uint8_t> digest;
  // When the CMS value encloses content, that content must be the SHA-1 digest of the signed
  // range, and the signer's digest is then taken over the content. Otherwise the signer's digest
  // is taken directly over the range. Both comparisons are needed to link the signer to the file's
  // bytes.
  if (data->content) {
    if (*data->content != digest_signed_range(input, DigestAlgorithm::Sha1, range)) return add_altered_sentence(report);
    digest = compute_digest(signer.digest_algorithm, *data->content);
  } else {
    digest = digest_signed_range(input, signer.digest_algorithm, range);
  }
  // The message digest attribute is compared only if present. Without it, the link to the document
  // rests on verify_signer_info, which receives the same digest.
  if (signer.message_digest && *signer.message_digest != digest) return add_altered_sentence(report);

  const Certificate* found = find_signer_certificate(*data);
  if (found == nullptr) return add_failure_sentence(report, "The signer's certificate is not in the signature.");
  // A copy, because it is moved into the last stage below while data->certificates is passed in
  // the same call and must stay whole.
  Certificate certificate = *found;
  // The digest named by the signature algorithm wins, and the signer's digest algorithm fills in
  // when none is named.
  const DigestAlgorithm named = signer.signature_algorithm.digest.value_or(signer.digest_algorithm);
  report.algorithm_text = certificate.public_key.display_name() + " with " + std::string(named.name());
  // From here on the name comes from the certificate and replaces the Name text the dictionary
  // claimed.
  report.signer_name = certificate.display_name();

  Notes notes;
  auto verified = verify_signer_info(signer, certificate, digest, notes);
  // The last stage normally stores the certificate, but both failures return before it, so it is
  // stored here. The test for an error must come first, as an error result has no value to
  // dereference.
  if (!verified || !*verified) report.signer_certificate = certificate;
  if (!verified) {
    if (verified.error().is<SignError::Unsupported>()) return add_unsupported_sentence(report, verified.error().text());
    return add_failure_sentence(report, "The signature could not be checked (" + verified.error().fmt() + ").");
  }
  if (!*verified) {
    return add_failure_sentence(report,
                                "The signature value does not match the signer's certificate: the signature is "
                                "corrupt.");
  }
  // Notes from the check reach the report only once the signature value has matched.
  for (const std::string& note : notes) report.sentences.push_back(note);
  finish_signature_validation(input, report, range.end, std::move(certificate), data->certificates, signer.signing_time,
                              unverified_timestamp);
}

// Maps each annotation held by reference to its zero-based page index. Annotations written
// directly in the array have no id and are left out. If two pages list the same annotation, the
// later page wins.
std::map<cos::ObjectId, std::uint64_t> page_map(const cos::CosDocument& document,
                                                const std::vector<cos::ObjectId>& pages) {
  std::map<cos::ObjectId, std::uint64_t> map;
  for (std::uint64_t index = 0; index < pages.size(); ++index) {
    for (const cos::CosObject& item : annot::read_page_annots(document, pages[index])) {
      if (const auto* ref = item.as_reference()) map[*ref] = index;
    }
  }
  return map;
}

// Places the report by the field's first widget only. The page's own annotation list is preferred,
// and the widget's P entry is a fallback for widgets not listed there. If neither works,
// page_index is left unset.
void place_report(const cos::CosDocument& document, const SignatureField& field,
                  const std::map<cos::ObjectId, std::uint64_t>& pages, const std::vector<cos::ObjectId>& page_ids,
                  SignatureReport& report) {
  if (field.widgets.empty()) return;
  const SignatureWidget& widget = field.widgets.front();
  if (widget.id && pages.contains(*widget.id)) {
    report.page_index = pages.at(*widget.id);
  } else if (const auto page = widget.dictionary.get_reference("P")) {
    const auto it = std::ranges::find(page_ids, *page);
    if (it != page_ids.end()) report.page_index = static_cast<std::uint64_t>(it - page_ids.begin());
  }
  const auto rect = number_array_entry(document, widget.dictionary, "Rect");
  if (!rect || rect->size() != 4) return;
  // The corners may be stored in either order, so they are sorted: [200 50 100 20] becomes 100,
  // 20, 200, 50. Without that, width and height could be negative and a visible widget would count
  // as hidden.
  const content::Rect r{std::min((*rect)[0], (*rect)[2]), std::min((*rect)[1], (*rect)[3]),
                        std::max((*rect)[0], (*rect)[2]), std::max((*rect)[1], (*rect)[3])};
  report.rect = r;
  // Both sides must exceed half a unit, so an empty rectangle such as [0 0 0 0], or one that is a
  // mere line, is not visible.
  report.visible = r.x1 - r.x0 > 0.5 && r.y1 - r.y0 > 0.5;
}

// A time-stamp dictionary that no field names, read again as the document holds it now.
void report_unnamed_timestamp(const ValidationInput& input, cos::DocumentSnapshot& snapshot, cos::ObjectId id,
                              std::vector<SignatureReport>& reports) {
  auto object = snapshot.get_object(id.number);
  if (!object) return;
  const cos::CosDictionary* dict = dictionary_of(**object);
  // A candidate from the search is confirmed here before it gets a report; one without a ByteRange
  // has no signed bytes to check and is dropped.
  if (dict == nullptr || !is_document_timestamp(*dict) || !dict->contains("ByteRange")) return;
  SignatureReport report;
  report.field_name = "DocumentTimestamp";
  report.is_signed = true;
  report.document_timestamp = true;
  report.has_timestamp_token = true;
  report.subfilter = "ETSI.RFC3161";
  validate_document_timestamp(input.document, input.file, *dict, report, {input.cache, id}, input.trusted);
  reports.push_back(std::move(report));
}

}  // namespace

// Reports come in field order, followed by time-stamps no field names. An unsigned field gets a
// report too, with is_signed false and its placement filled in.
std::vector<SignatureReport> validate_signatures(const cos::CosDocument& document, std::span<const std::uint8_t> file,
                                                 std::span<const Certificate> trusted, ValidationCache& cache) {
  const ValidationInput input{document, file, trusted, cache};
  // If the pages cannot be listed, validation goes on with an empty list, and only the placement
  // on pages suffers.
  const std::vector<cos::ObjectId> page_ids =
      annot::annot_list_page_ids(document).value_or(std::vector<cos::ObjectId>{});
  const auto pages = page_map(document, page_ids);

  std::vector<SignatureReport> reports;
  std::set<cos::ObjectId> seen;
  for (const SignatureField& field : list_signature_fields(document)) {
    SignatureReport report;
    const cos::CosObject* value_entry = field.dictionary.get("V");
    if (value_entry != nullptr) {
      // Recorded before the value is resolved or checked, so that the search at the end does not
      // report a field's time-stamp a second time.
      if (const auto* ref = value_entry->as_reference()) seen.insert(*ref);
    }
    place_report(document, field, pages, page_ids, report);
    report.field_name = field.name;
    const cos::ObjectRef value = value_entry != nullptr ? document.resolve(*value_entry) : cos::ObjectRef{};
    const cos::CosDictionary* value_dict = value ? dictionary_of(*value) : nullptr;
    report.is_signed = value_dict != nullptr;
    if (value_dict == nullptr) {
      reports.push_back(std::move(report));
      continue;
    }
    const auto* ref = value_entry->as_reference();
    // A V written directly in the field has no object id, and the checks then receive nullopt.
    const std::optional<cos::ObjectId> value_id = ref != nullptr ? std::optional(*ref) : std::nullopt;
    if (is_document_timestamp(*value_dict)) {
      report.subfilter = "ETSI.RFC3161";
      report.document_timestamp = true;
      report.has_timestamp_token = true;
      validate_document_timestamp(document, file, *value_dict, report, {cache, value_id}, trusted);
    } else {
      check_cms_signature(input, value_id, *value_dict, report);
    }
    reports.push_back(std::move(report));
  }

  // Time-stamps that no field names still count. They are found among the parsed objects, not
  // in the file's bytes: a name written with # escapes or an object inside an object stream
  // does not show there. The search's cache keeps a second look at the same file cheap.
  cos::DocumentSnapshot snapshot = document.snapshot();
  for (const cos::ObjectId candidate : search_document_timestamps(document, cache)) {
    // The generation is taken from the document, so that the id can match the references gathered
    // in seen.
    const cos::ObjectId id{candidate.number, document.generation_of(candidate.number)};
    if (!seen.contains(id)) report_unnamed_timestamp(input, snapshot, id, reports);
  }
  return reports;
}

}  // namespace quirelet::sign
