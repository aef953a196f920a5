// Signing: the field gets a new signature dictionary with fixed-size placeholders, the document
// is saved once as an incremental update, and the placeholders are overwritten in place, so no
// byte of an earlier revision moves.
#include "quirelet/sign/pdf_signing.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "quirelet/annot/page_annots.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/sign/cms.hpp"
#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/timestamp.hpp"

namespace quirelet::sign {
namespace {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosName;
using cos::CosObject;
using cos::ObjectId;

// Must match, character for character, how the writer prints the ByteRange array set in
// signature_dictionary, since the saved file is searched for this text. Its 34 characters are also
// all the room the real values get.
constexpr std::string_view kByteRangeText = "0 1111111111 2222222222 3333333333";
// Room in bytes for what the CMS holds besides the certificates, which sign_into_field counts
// separately.
constexpr std::uint64_t kPlaceholderSlack = 8192;
// A token carries the authority's certificates and signed TSTInfo.
constexpr std::uint64_t kTimestampSlack = 16384;

bool not_blank(const std::optional<std::string>& text) {
  return text && !base::trim_unicode_white_space(*text).empty();
}

// The offset returned counts from the start of haystack, not from `from`. A start beyond the end
// finds nothing.
std::optional<std::uint64_t> find_bytes(std::span<const std::uint8_t> haystack, std::string_view needle,
                                        std::uint64_t from = 0) {
  if (from > haystack.size()) return std::nullopt;
  const auto it =
      std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(), needle.begin(), needle.end());
  if (it == haystack.end()) return std::nullopt;
  return static_cast<std::uint64_t>(it - haystack.begin());
}

// Sets one entry of an indirect object's dictionary and stores the object back.
Result<void> update_object_dictionary(CosDocument& document, ObjectId id, std::string key, CosObject value) {
  const cos::ObjectRef current = document.get_object(id.number);
  // The edit is made on a copy, and the document changes only when replace_object stores it, which
  // also puts the object into the update.
  CosObject copy = *current;
  CosDictionary* dict = copy.as_dictionary();
  if (dict == nullptr && copy.as_stream() != nullptr) dict = &copy.as_stream()->dict;
  if (dict == nullptr) return std::unexpected(SignError(cos::CosError::not_dictionary(id)));
  dict->set(std::move(key), std::move(value));
  document.replace_object(id.number, std::move(copy));
  return {};
}

std::uint32_t add_new_object(CosDocument& document, CosObject object) {
  return document.add_object(std::move(object));
}

// contents_size counts bytes of CMS. The string is written in hex, so in the file it takes two
// characters per byte plus the angle brackets.
CosDictionary signature_dictionary(const SignOptions& options, std::string_view name, std::uint64_t contents_size) {
  CosDictionary dict;
  dict.set("Type", CosName{"Sig"});
  dict.set("Filter", CosName{"Adobe.PPKLite"});
  dict.set("SubFilter", CosName{"ETSI.CAdES.detached"});
  // Change these numbers only together with kByteRangeText.
  dict.set("ByteRange",
           CosArray{std::int64_t{0}, std::int64_t{1111111111}, std::int64_t{2222222222}, std::int64_t{3333333333}});
  // Written as a run of 0 digits, which locate_signature_placeholders looks for with the same
  // contents_size.
  dict.set("Contents", CosObject::new_string(std::string(contents_size, '\0'), true));
  dict.set("M", CosObject::new_string(options.date));
  dict.set("Name", cos::CosString::from_text(name));
  if (not_blank(options.reason)) dict.set("Reason", cos::CosString::from_text(*options.reason));
  if (not_blank(options.location)) dict.set("Location", cos::CosString::from_text(*options.location));
  if (not_blank(options.contact_info)) dict.set("ContactInfo", cos::CosString::from_text(*options.contact_info));
  CosDictionary app;
  app.set("Name", CosName{"Vellumor"});
  CosDictionary build;
  build.set("App", std::move(app));
  dict.set("Prop_Build", std::move(build));
  if (options.certify) {
    // Out-of-range permissions are moved to the nearest allowed one, so 0 becomes 1 and 9 becomes
    // 3.
    const std::uint8_t p = std::clamp<std::uint8_t>(options.mdp_permission, 1, 3);
    CosDictionary params;
    params.set("Type", CosName{"TransformParams"});
    params.set("P", std::int64_t{p});
    params.set("V", CosName{"1.2"});
    CosDictionary reference;
    reference.set("Type", CosName{"SigRef"});
    reference.set("TransformMethod", CosName{"DocMDP"});
    reference.set("TransformParams", std::move(params));
    dict.set("Reference", CosArray{std::move(reference)});
  }
  return dict;
}

// Needs at least four numbers and does not check. Opposite corners may come in either order: 200
// 50 100 10 becomes 100 10 200 50.
std::array<double, 4> normalize_rect(const std::vector<double>& r) {
  return {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
}

// /SigFlags 3 on the form: inside a direct /AcroForm, and on the object a referenced one names.
// The catalog goes into the update either way, so every signed update carries the catalog.
Result<void> set_signature_flags(CosDocument& document, ObjectId catalog_id) {
  const cos::ObjectRef catalog = document.get_object(catalog_id.number);
  const CosDictionary* catalog_dict = dictionary_of(*catalog);
  if (catalog_dict == nullptr) return std::unexpected(SignError(cos::CosError::not_dictionary(catalog_id)));
  // Points into the object held by catalog, which therefore has to stay in scope until the last
  // use of form below, even after the document has been given a new catalog.
  const CosObject* form = catalog_dict->get("AcroForm");
  if (form != nullptr && form->as_dictionary() != nullptr) {
    CosDictionary copy = form->as_dictionary()->clone();
    copy.set("SigFlags", std::int64_t{3});
    if (auto done = update_object_dictionary(document, catalog_id, "AcroForm", std::move(copy)); !done) return done;
  } else {
    // Stored back with no change, just to make it part of the update.
    document.replace_object(catalog_id.number, CosObject(*catalog));
  }
  if (form != nullptr && form->as_reference() != nullptr) {
    return update_object_dictionary(document, *form->as_reference(), "SigFlags", std::int64_t{3});
  }
  return {};
}

// Where the appearance goes, and the rectangle it is drawn for.
struct Target {
  // The object that receives the AP entry: the widget when it is an object of its own, otherwise
  // the field.
  ObjectId appearance_holder;
  std::array<double, 4> rect{};
};

// Matches the full dotted name, and takes the first in document order if several fields share it.
Result<SignatureField> find_signature_field(const CosDocument& document, const std::string& name) {
  auto fields = list_signature_fields(document);
  const auto field = std::ranges::find(fields, name, &SignatureField::name);
  if (field == fields.end()) return std::unexpected(SignError::pdf("there is no signature field " + name));
  return std::move(*field);
}

// Points the field at the signature dictionary and finds where its appearance belongs. An error
// can come after some objects were changed; that is harmless because the caller works on a clone
// and drops it on failure.
Result<Target> sign_existing_field(CosDocument& document, ObjectId catalog_id, const std::string& name,
                                   ObjectId signature) {
  const auto field = find_signature_field(document, name);
  if (!field) return std::unexpected(field.error());
  if (field->dictionary.contains("V"))
    return std::unexpected(SignError::pdf("the field " + field->name + " is already signed"));
  // A field written directly inside an array has no object number under which a changed version
  // could be stored.
  if (!field->id) return std::unexpected(SignError::pdf("the field is not an indirect object"));
  if (auto done = update_object_dictionary(document, *field->id, "V", signature); !done) {
    return std::unexpected(done.error());
  }
  if (field->widgets.empty()) return std::unexpected(SignError::pdf("the field has no widget"));
  // Starts with the field as holder and an empty rectangle, which stay in force when the widget
  // has no id or no Rect of four numbers.
  Target target{*field->id, {}};
  const auto rect = number_array_entry(document, field->widgets.front().dictionary, "Rect");
  if (rect && rect->size() == 4) target.rect = normalize_rect(*rect);
  // When the field has several widgets, only the first one gets the new appearance.
  if (field->widgets.front().id) target.appearance_holder = *field->widgets.front().id;
  if (auto done = set_signature_flags(document, catalog_id); !done) return std::unexpected(done.error());
  return target;
}

// Creates a field that is its own widget and links it from two places: the page's Annots, so that
// it is shown, and the form's Fields, so that list_signature_fields and other readers find it.
Result<Target> sign_new_field(CosDocument& document, ObjectId catalog_id, const std::vector<ObjectId>& pages,
                              const SignOptions& options, ObjectId signature) {
  if (options.page_index >= pages.size()) {
    // page_index counts from zero, while the message counts from one.
    return std::unexpected(SignError::pdf("page " + std::to_string(options.page_index + 1) + " does not exist"));
  }
  const ObjectId page = pages[options.page_index];
  const std::string name = options.new_field_name.value_or(
      unique_signature_field_name(signature_field_names(list_signature_fields(document))));
  // An invisible signature still needs a widget, so it gets a rectangle of zero size.
  const std::array<double, 4> rect = options.visible ? options.rect : std::array<double, 4>{};
  CosDictionary field;
  field.set("Type", CosName{"Annot"});
  field.set("Subtype", CosName{"Widget"});
  field.set("FT", CosName{"Sig"});
  field.set("T", cos::CosString::from_text(name));
  field.set("V", signature);
  field.set("Rect", CosArray{rect[0], rect[1], rect[2], rect[3]});
  field.set("P", page);
  field.set("F", std::int64_t{132});
  // The field is added first because both lists below refer to it by number.
  const ObjectId field_id{document.add_object(std::move(field)), 0};

  const cos::ObjectRef page_object = document.get_object(page.number);
  const CosDictionary* page_dict = dictionary_of(*page_object);
  if (page_dict == nullptr) return std::unexpected(SignError(cos::CosError::not_dictionary(page)));
  const CosObject* annots = page_dict->get("Annots");
  // The list is written back where it was found. When Annots is a reference, only the array object
  // is replaced and the page stays as it is; otherwise the page gets a new direct array, also when
  // it had none.
  if (annots != nullptr && annots->as_reference() != nullptr) {
    const ObjectId array_id = *annots->as_reference();
    const cos::ObjectRef existing = document.get_object(array_id.number);
    CosArray list = existing->as_array() != nullptr ? *existing->as_array() : CosArray{};
    list.emplace_back(field_id);
    document.replace_object(array_id.number, std::move(list));
  } else {
    CosArray list = annots != nullptr && annots->as_array() != nullptr ? *annots->as_array() : CosArray{};
    list.emplace_back(field_id);
    if (auto done = update_object_dictionary(document, page, "Annots", std::move(list)); !done) {
      return std::unexpected(done.error());
    }
  }

  const cos::ObjectRef catalog = document.get_object(catalog_id.number);
  const CosDictionary* catalog_dict = dictionary_of(*catalog);
  if (catalog_dict == nullptr) return std::unexpected(SignError(cos::CosError::not_dictionary(catalog_id)));
  const CosObject* form_entry = catalog_dict->get("AcroForm");
  // Stays empty when the catalog has no usable form, so the document then gets a new one.
  CosDictionary form;
  if (form_entry != nullptr && form_entry->as_reference() != nullptr) {
    const cos::ObjectRef referenced = document.get_object(form_entry->as_reference()->number);
    if (const CosDictionary* dict = dictionary_of(*referenced)) form = dict->clone();
  } else if (form_entry != nullptr && form_entry->as_dictionary() != nullptr) {
    form = form_entry->as_dictionary()->clone();
  }
  CosArray fields;
  if (const CosObject* existing = form.get("Fields")) {
    // Fields may be a reference of its own. Its entries are copied, and the form then holds them
    // as a direct array.
    const cos::ObjectRef resolved = document.resolve(*existing);
    if (const auto* array = resolved->as_array()) fields = *array;
  }
  fields.emplace_back(field_id);
  form.set("Fields", std::move(fields));
  form.set("SigFlags", std::int64_t{3});
  // A referenced form is replaced under its own number, so the catalog's reference to it stays
  // right; a direct or new one is set in the catalog.
  if (form_entry != nullptr && form_entry->as_reference() != nullptr) {
    document.replace_object(form_entry->as_reference()->number, std::move(form));
  } else if (auto done = update_object_dictionary(document, catalog_id, "AcroForm", std::move(form)); !done) {
    return std::unexpected(done.error());
  }
  return Target{field_id, rect};
}

// Overwrites the placeholder with the two signed stretches as offset and length pairs. In a file
// of 50000 bytes with the Contents string from 1200 up to 41202, the text is "0 1200 41202 8798",
// as 50000 - 41202 = 8798.
Result<void> write_byte_range(std::vector<std::uint8_t>& saved, const SignaturePlaceholders& at) {
  const std::uint64_t length = saved.size();
  std::string text =
      "0 " + std::to_string(at.start) + " " + std::to_string(at.end) + " " + std::to_string(length - at.end);
  // Longer text would run over the bytes that follow, so it is refused.
  if (text.size() > kByteRangeText.size()) return std::unexpected(SignError::pdf("the document is too large to sign"));
  // Padded with spaces to the placeholder's length, so that no byte behind it moves and the
  // offsets just written stay true.
  text.resize(kByteRangeText.size(), ' ');
  std::ranges::copy(text, saved.begin() + static_cast<std::ptrdiff_t>(at.byte_range));
  return {};
}

}  // namespace

// Takes the lowest free number: with Signature1 and Signature3 in use, the result is Signature2.
std::string unique_signature_field_name(const std::set<std::string>& names) {
  for (std::uint64_t n = 1;; ++n) {
    std::string name = "Signature" + std::to_string(n);
    if (!names.contains(name)) return name;
  }
}

// Finds the bytes to overwrite by searching the saved file, so it relies on the exact text that
// signature_dictionary leads to. contents_size must be the value used there. Offsets count from
// the start of the file.
Result<SignaturePlaceholders> locate_signature_placeholders(std::span<const std::uint8_t> saved,
                                                            std::uint64_t contents_size) {
  const auto first = find_bytes(saved, kByteRangeText);
  // The text must occur exactly once in the whole file, earlier revisions included; with two
  // matches there is no telling which one is the new signature.
  if (!first || find_bytes(saved, kByteRangeText, *first + 1)) {
    return std::unexpected(SignError::pdf("ByteRange placeholder not found"));
  }
  const std::uint64_t p = *first;
  std::optional<std::uint64_t> object_start;
  // Walks back from the ByteRange to the nearest "obj", which opens the signature object. j is
  // unsigned, so the loop has to leave at 0 before the decrement would wrap.
  for (std::uint64_t j = p >= 3 ? p - 3 : 0; p >= 3; --j) {
    if (saved[j] == 'o' && saved[j + 1] == 'b' && saved[j + 2] == 'j') {
      object_start = j;
      break;
    }
    if (j == 0) break;
  }
  if (!object_start) return std::unexpected(SignError::pdf("signature object not found"));
  const auto object_end = saved.size() - p >= 6 ? find_bytes(saved, "endobj", p) : std::nullopt;
  if (!object_end) return std::unexpected(SignError::pdf("unterminated signature object"));
  const std::string placeholder = "<" + std::string(2 * contents_size, '0') + ">";
  // The search runs from the object's start to its end, so Contents may stand before or after
  // ByteRange, and zeros in other objects cannot match.
  const auto start = find_bytes(saved.first(*object_end), placeholder, *object_start);
  if (!start) return std::unexpected(SignError::pdf("Contents placeholder not found"));
  // The range includes both angle brackets: it starts at "<" and ends one past ">".
  return SignaturePlaceholders{p, *start, *start + placeholder.size()};
}

namespace {

// The CMS re-encoded with a time-stamp token over its signer's signature value.
Result<Bytes> add_signature_timestamp(const Bytes& cms, const TimestampSource& source) {
  auto parsed = parse_signed_data(cms);
  if (!parsed) return std::unexpected(parsed.error());
  // The token is taken over the finished signature value, so this step can only follow
  // build_signed_data. SHA-256 is used here even when the document digest is SHA-384.
  const Bytes imprint = compute_digest(DigestAlgorithm::Sha256, parsed->signer.signature);
  auto request = TimestampRequest::create(DigestAlgorithm::Sha256, imprint);
  if (!request) return std::unexpected(request.error());
  auto response = source.request_timestamp(request->to_der());
  if (!response) return std::unexpected(response.error());
  // The request is passed along so that the response is read against what was asked for.
  auto token = parse_timestamp_response(*response, *request);
  if (!token) return std::unexpected(token.error());
  return add_timestamp_token(cms, token->token);
}

}  // namespace

// Returns the complete signed file and leaves original untouched. The order is fixed: change the
// clone, save it, fill in ByteRange, digest, build the CMS, then fill in Contents. A null
// timestamp means that no token is requested.
Result<std::vector<std::uint8_t>> sign_into_field(const CosDocument& original, const DigitalId& id,
                                                  const SignOptions& options, const TimestampSource* timestamp) {
  if (original.security()) return std::unexpected(SignError::unsupported("signing encrypted documents"));
  CosDocument document = original.clone();
  const CosObject* root = document.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) {
    return std::unexpected(SignError::pdf("the document has no catalog"));
  }
  const ObjectId catalog_id = *root->as_reference();
  // P-384 keys are paired with SHA-384; every other key type gets SHA-256.
  const DigestAlgorithm algorithm = id.certificate.public_key.get<KeyAlgorithm::EcP384>() != nullptr
                                        ? DigestAlgorithm::Sha384
                                        : DigestAlgorithm::Sha256;
  // The size must be settled before saving, when the CMS does not exist yet, so it is an upper
  // estimate. A 1500-byte certificate, 2500 bytes of chain and a time-stamp give 1500 + 8192 +
  // 16384 + 2500 = 28576 bytes, or 57154 characters in the file.
  std::uint64_t contents_size = id.certificate.der.size() + kPlaceholderSlack;
  if (timestamp != nullptr) contents_size += kTimestampSlack;
  for (const Certificate& certificate : id.chain) contents_size += certificate.der.size();
  const std::string display_name = id.certificate.display_name();

  // Added first so that the field, and Perms when certifying, can refer to it by number.
  const ObjectId signature{document.add_object(signature_dictionary(options, display_name, contents_size)), 0};
  if (options.certify) {
    CosDictionary perms;
    // Refers to the same signature object as the field does, which marks it as the certifying one.
    perms.set("DocMDP", signature);
    if (auto done = update_object_dictionary(document, catalog_id, "Perms", std::move(perms)); !done) {
      return std::unexpected(done.error());
    }
  }
  const auto pages = annot::annot_list_page_ids(document);
  if (!pages) return std::unexpected(SignError::pdf(pages.error().describe()));
  auto target = options.field_name ? sign_existing_field(document, catalog_id, *options.field_name, signature)
                                   : sign_new_field(document, catalog_id, *pages, options, signature);
  if (!target) return std::unexpected(target.error());

  // Built only now because it depends on the rectangle of the field that was chosen or created.
  const ObjectId appearance{
      add_new_object(document, build_signature_appearance(target->rect, display_name, id.certificate, options)), 0};
  CosDictionary ap;
  ap.set("N", appearance);
  if (auto done = update_object_dictionary(document, target->appearance_holder, "AP", std::move(ap)); !done) {
    return std::unexpected(done.error());
  }

  cos::SaveOptions save_options;
  save_options.modification_date = options.date;
  // From here on only the saved bytes are changed, and always in place; a later change to the
  // document would not reach them.
  auto saved = cos::save(document, save_options);
  if (!saved) return std::unexpected(SignError(saved.error()));
  const auto at = locate_signature_placeholders(*saved, contents_size);
  if (!at) return std::unexpected(at.error());
  // Has to come before the digest, because the ByteRange text lies inside the signed bytes.
  if (auto written = write_byte_range(*saved, *at); !written) return std::unexpected(written.error());

  const std::span<const std::uint8_t> file(*saved);
  // Everything except the Contents string with its brackets. These pieces must cover the same
  // bytes as the ByteRange just written, or the signature will not verify.
  const std::array<std::span<const std::uint8_t>, 2> pieces{file.subspan(0, at->start), file.subspan(at->end)};
  const auto digest = compute_digest(algorithm, pieces);
  auto cms = build_signed_data(id.key, id.certificate, id.chain, algorithm, digest);
  if (!cms) return std::unexpected(cms.error());
  if (timestamp != nullptr) {
    cms = add_signature_timestamp(*cms, *timestamp);
    if (!cms) return std::unexpected(cms.error());
  }
  // Checked last, since a token can enlarge the CMS. Without this test the hex digits would run
  // over the closing bracket and into signed bytes.
  if (cms->size() > contents_size) return std::unexpected(SignError::pdf("the signature does not fit its placeholder"));
  const std::string hex = hex_upper(*cms);
  // The + 1 skips the opening bracket. A shorter CMS leaves zeros behind it: 6000 bytes in a
  // placeholder of 28576 fill 12000 digits, and 45152 zeros remain as padding.
  std::ranges::copy(hex, saved->begin() + static_cast<std::ptrdiff_t>(at->start + 1));
  return std::move(*saved);
}

}  // namespace quirelet::sign
