// Building a document's shared state from its cross-reference map and trailer.
#include <algorithm>
#include <cstdint>
#include <string>

#include "quirelet/base/utf.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/stream.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"

namespace quirelet::pdf_syntax {

namespace {

std::string name_text(const SyntaxName& name) {
  const auto bytes = name.bytes();
  return {bytes.begin(), bytes.end()};
}

std::optional<std::vector<std::uint8_t>> string_bytes(const SyntaxDict& dict, std::string_view key) {
  const auto value = dict.get_string(key);
  if (!value) return std::nullopt;
  return std::vector<std::uint8_t>(value->bytes().begin(), value->bytes().end());
}

// /P is a 32-bit flag word. Some writers store it unsigned (4294963392 for -3904); the bits
// are the same, so both spellings are taken.
std::optional<std::int32_t> permissions(const SyntaxDict& dict) {
  const auto value = dict.get_i64("P");
  if (!value || *value < INT32_MIN || *value > std::int64_t{UINT32_MAX}) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

// The /CF entries whose value is a dictionary with a /CFM this handler knows, in the order
// they stand in the dictionary. Names that are not UTF-8 all share one text.
std::vector<CryptFilterEntry> crypt_filters(const SyntaxDict& encrypt) {
  std::vector<CryptFilterEntry> entries;
  const auto cf = encrypt.get_dict("CF");
  if (!cf) return entries;
  const DictKeyMap* keys = cf->key_map();
  if (keys == nullptr) return entries;
  std::vector<std::pair<std::size_t, const SyntaxName*>> ordered;
  for (const auto& [name, offset] : keys->entries()) ordered.emplace_back(offset, &name);
  std::ranges::sort(ordered);
  for (const auto& [offset, name] : ordered) {
    const auto filter = cf->get_dict(name_text(*name));
    if (!filter) continue;
    const auto cfm = filter->get_name("CFM");
    if (!cfm) continue;
    const auto method = crypt_method_from_cfm(name_text(*cfm));
    if (!method) continue;
    std::string text = base::is_valid_utf8(name->bytes()) ? name_text(*name) : std::string("{non-ascii key}");
    const auto event = filter->get_name("AuthEvent");
    entries.push_back({std::move(text), *method, event && name_text(*event) == "EFOpen"});
  }
  return entries;
}

EncryptionEntries read_encryption_entries(const SyntaxDict& encrypt) {
  EncryptionEntries entries;
  if (const auto filter = encrypt.get_name("Filter")) entries.filter = name_text(*filter);
  entries.v = encrypt.get_u8("V");
  entries.length = encrypt.get_u16("Length");
  entries.encrypt_metadata = encrypt.get_bool("EncryptMetadata").value_or(true);
  entries.r = encrypt.get_u8("R");
  entries.o = string_bytes(encrypt, "O");
  entries.u = string_bytes(encrypt, "U");
  entries.oe = string_bytes(encrypt, "OE");
  entries.ue = string_bytes(encrypt, "UE");
  entries.p = permissions(encrypt);
  entries.crypt_filters = crypt_filters(encrypt);
  if (const auto stm_f = encrypt.get_name("StmF")) entries.stm_f = name_text(*stm_f);
  if (const auto str_f = encrypt.get_name("StrF")) entries.str_f = name_text(*str_f);
  if (const auto eff = encrypt.get_name("EFF")) entries.eff = name_text(*eff);
  return entries;
}

// The first string of /ID; empty when /ID is missing or starts with something else.
// A missing /ID is not refused on its own: writers that omit it derive the key from an empty
// identifier, and such files open with their password.
std::vector<std::uint8_t> file_identifier(const SyntaxDict& trailer) {
  const auto id = trailer.get_array("ID");
  if (!id) return {};
  auto elements = id->iter();
  const auto first = elements.next_string();
  if (!first) return {};
  return {first->bytes().begin(), first->bytes().end()};
}

SyntaxOpenError open_error_of(DecryptionError error) noexcept {
  switch (error) {
    case DecryptionError::PasswordProtected: return SyntaxOpenError::WrongPassword;
    case DecryptionError::InvalidEncryption: return SyntaxOpenError::InvalidEncryption;
    case DecryptionError::UnsupportedAlgorithm: return SyntaxOpenError::UnsupportedEncryption;
  }
  return SyntaxOpenError::Invalid;
}

std::shared_ptr<const SyntaxDocumentInfo> read_information(const SyntaxDict& trailer) {
  auto info = std::make_shared<SyntaxDocumentInfo>();
  const auto dict = trailer.get_dict("Info");
  if (!dict) return info;
  auto date = [&](std::string_view key) -> std::optional<SyntaxDate> {
    const auto text = dict->get_string(key);
    return text ? parse_pdf_date(text->bytes()) : std::nullopt;
  };
  info->creation_date = date("CreationDate");
  info->modification_date = date("ModDate");
  info->title = string_bytes(*dict, "Title");
  info->author = string_bytes(*dict, "Author");
  info->subject = string_bytes(*dict, "Subject");
  info->keywords = string_bytes(*dict, "Keywords");
  info->creator = string_bytes(*dict, "Creator");
  info->producer = string_bytes(*dict, "Producer");
  return info;
}

// The page-tree root must be an indirect reference.
bool read_pages_id(const SyntaxDict& catalog, SyntaxXref& xref) {
  const auto pages = catalog.get_ref("Pages");
  if (!pages) return false;
  xref.pages_id = *pages;
  return true;
}

void read_catalog_details(const SyntaxDict& catalog, SyntaxXref& xref) {
  xref.has_optional_content = catalog.get_dict("OCProperties").has_value();
  if (const auto version = catalog.get_name("Version")) xref.catalog_version = pdf_version_from_text(version->bytes());
}

std::shared_ptr<SyntaxXref> new_state(const base::SharedBytes& file, SyntaxXrefTable table, bool repaired,
                                      std::span<const std::uint8_t> password) {
  auto xref = std::make_shared<SyntaxXref>();
  xref->password.assign(password.begin(), password.end());
  xref->dict_cache = std::make_shared<DictCache>();
  xref->object_cache = std::make_shared<ObjectCache>(file);
  xref->object_stream_offsets = std::make_shared<ObjectStreamOffsets>();
  xref->map = std::make_shared<SyntaxXrefMap>(std::move(table), repaired);
  xref->info = std::make_shared<SyntaxDocumentInfo>();
  return xref;
}

}  // namespace

std::expected<std::shared_ptr<SyntaxXref>, SyntaxOpenError> open_pdf_trailer(const base::SharedBytes& file,
                                                                             SyntaxXrefTable table,
                                                                             const TrailerSource& trailer,
                                                                             bool repaired,
                                                                             std::span<const std::uint8_t> password) {
  std::shared_ptr<SyntaxXref> xref = new_state(file, std::move(table), repaired, password);
  // The contexts made here point at the record without owning it, so `xref` stays the only
  // owner and make_mut below changes it in place.
  const SyntaxContext context = SyntaxContext::bound(*xref);

  if (const auto* catalog_id = std::get_if<SyntaxObjectId>(&trailer)) {
    const auto catalog = context.resolve_dict(*catalog_id);
    if (!catalog) return std::unexpected(SyntaxOpenError::Invalid);
    SyntaxXref& state = SyntaxXref::make_mut(xref);
    state.root_id = *catalog_id;
    // Without a trailer there is no /Encrypt or /Info, and the catalog's version and optional
    // content are not taken from a catalog found only by its type.
    if (!read_pages_id(*catalog, state)) return std::unexpected(SyntaxOpenError::Invalid);
    return xref;
  }

  const auto trailer_bytes = std::get<TrailerDictionary>(trailer).bytes;
  const auto first_read = SyntaxReader(trailer_bytes).read_dict(context);
  if (!first_read) return std::unexpected(SyntaxOpenError::Invalid);
  if (const auto encrypt = first_read->get_dict("Encrypt")) {
    // Without /ID the key is made from an empty identifier, so such files still open with their
    // password; a refused password is then reported as wrong, since nothing tells an absent
    // identifier from a wrong password.
    auto handler = setup_security_handler(read_encryption_entries(*encrypt), file_identifier(*first_read), password);
    if (!handler) return std::unexpected(open_error_of(handler.error()));
    SyntaxXref::make_mut(xref).decryptor = std::make_shared<const SyntaxSecurityHandler>(std::move(*handler));
  }

  // Read again now that decryption is set up, so that /Info strings come out decrypted.
  const auto dict = SyntaxReader(trailer_bytes).read_dict(context);
  if (!dict) return std::unexpected(SyntaxOpenError::Invalid);
  const auto root = dict->get_ref("Root");
  if (!root) return std::unexpected(SyntaxOpenError::Invalid);
  const auto catalog = context.resolve_dict(*root);
  if (!catalog) return std::unexpected(SyntaxOpenError::Invalid);
  auto info = read_information(*dict);
  SyntaxXref& state = SyntaxXref::make_mut(xref);
  state.root_id = *root;
  state.info = std::move(info);
  if (!read_pages_id(*catalog, state)) return std::unexpected(SyntaxOpenError::Invalid);
  read_catalog_details(*catalog, state);
  return xref;
}

}  // namespace quirelet::pdf_syntax
