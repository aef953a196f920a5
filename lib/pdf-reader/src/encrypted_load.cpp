/*
 * Loads the objects of an encrypted document in stages: copy the raw bytes, parse the encryption
 * dictionary, settle the password, decrypt, unpack the object streams, and remove the traces of
 * encryption from the document. load_encrypted_objects runs the stages, which share their state
 * through the reader: raw_objects, crypt_context and the document itself. The order matters,
 * because decryption and the last stage dereference crypt_context, and object streams can be
 * unpacked only after their containers are decrypted. If a password is still required, loading
 * stops early without an error.
 */
#include "quirelet/pdf-reader/encrypted_load.hpp"

#include <map>

#include "byte_search.hpp"
#include "load_log.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-reader/object_decryption.hpp"
#include "quirelet/pdf-reader/object_streams.hpp"
#include "quirelet/pdf-reader/parser.hpp"
#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {
namespace {

constexpr std::string_view kObj = "obj";
constexpr std::string_view kEndobj = "endobj";
// Without any endobj the object runs to this many bytes before the end, which keeps a
// trailing "%%EOF" out of it.
constexpr std::size_t kUnterminatedTail = 5;

// May return the end of the input, so callers must still check the position before reading a byte.
std::size_t skip_space(ByteView bytes, std::size_t pos) noexcept {
  while (pos < bytes.size() && detail::is_scan_space(bytes[pos])) ++pos;
  return pos;
}

// Reads digits at pos and moves pos past them. The sum is kept in 64 bits and tested after each
// digit, so for the 16 and 32 bit types used here it is rejected long before it could wrap. With a
// 16 bit type "65535" passes, while "65536" fails at its last digit, where 6553 * 10 + 6 exceeds
// the maximum. On that failure pos stays at the offending digit.
template <typename T>
std::optional<T> read_decimal(ByteView bytes, std::size_t& pos) noexcept {
  const std::size_t start = pos;
  std::uint64_t value = 0;
  while (pos < bytes.size() && detail::is_digit(bytes[pos])) {
    value = value * 10 + (bytes[pos] - '0');
    if (value > std::numeric_limits<T>::max()) return std::nullopt;
    ++pos;
  }
  // No digit at all is a failure, not a zero.
  if (pos == start) return std::nullopt;
  return static_cast<T>(value);
}

// «N G obj» at `offset`: the id and the position just after "obj".
std::optional<std::pair<ObjectId, std::size_t>> read_object_header(ByteView bytes, std::size_t offset) noexcept {
  // White space is optional wherever it is skipped, so "7 0obj" is accepted. The two numbers still
  // need a gap: in "70 obj" the first number takes both digits and the generation is missing. A
  // generation above 65535 makes the whole header invalid.
  std::size_t pos = skip_space(bytes, offset);
  const auto number = read_decimal<std::uint32_t>(bytes, pos);
  if (!number) return std::nullopt;
  pos = skip_space(bytes, pos);
  const auto generation = read_decimal<std::uint16_t>(bytes, pos);
  if (!generation) return std::nullopt;
  pos = skip_space(bytes, pos);
  if (!detail::starts_with(bytes.subspan(pos), kObj)) return std::nullopt;
  return std::pair{ObjectId{*number, *generation}, pos + kObj.size()};
}

// Where the raw bytes of an object whose header ends at `body` stop.
std::size_t raw_object_end(ByteView bytes, std::size_t body) noexcept {
  // With fewer than six bytes left no endobj can fit, and the object ends where its header does.
  // The test also protects the last line: at least six bytes remain there, so taking off five can
  // neither wrap nor land before the body. With 100 bytes and a body at 94, the fallback end is
  // 95. The body must not lie past the end of the input.
  if (bytes.size() - body < kEndobj.size()) return body;
  if (const auto end = detail::find_forward(bytes, kEndobj, body)) return *end + kEndobj.size();
  return bytes.size() - kUnterminatedTail;
}

// Gives nothing both when Encrypt is absent and when it is not a reference, so callers can't tell
// the two apart.
std::optional<ObjectId> encrypt_reference(const TolerantDocument& document) {
  const auto encrypt = document.trailer.get("Encrypt");
  if (!encrypt) return std::nullopt;
  const auto id = (*encrypt)->as_reference();
  if (!id) return std::nullopt;
  return *id;
}

// Parses the dictionary straight from the file, for a reader that holds no raw copies.
std::expected<void, TolerantError> load_encrypt_dictionary_at_offset(TolerantReader& reader, ObjectId id) {
  const auto entry = reader.document.xref.entries.find(id.number);
  const auto* normal =
      entry == reader.document.xref.entries.end() ? nullptr : std::get_if<TolerantXrefNormal>(&entry->second);
  // An absent entry, one that lies in an object stream and one with another generation are all
  // reported as missing.
  if (normal == nullptr || normal->generation != id.generation) return std::unexpected(errors::MissingXrefEntry{});
  const std::size_t offset = normal->offset;
  const std::size_t bound =
      object_end_bound(reader.object_offsets, offset, reader.document.xref_position, reader.bytes.size());
  // Both tests guard arithmetic below: a bound before the offset would wrap in the subtraction,
  // and an offset past the end would be out of range for subspan.
  if (bound < offset || offset > reader.bytes.size()) return std::unexpected(errors::InvalidOffset{offset});
  VisitedSet visited;
  IndirectObjectRequest request;
  request.input = reader.bytes.subspan(offset);
  request.base_offset = offset;
  // Strict mode turns recovery off for this object too.
  request.recovery_allowed = !reader.options.strict;
  // The bound is counted from the start of the input slice, not from the start of the file.
  request.object_end_bound = bound - offset;
  auto parsed = parse_indirect_object(reader, visited, request);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  // Stored under the id the parser returned, which need not be the one asked for.
  reader.document.objects.insert_or_assign(parsed->first, std::move(parsed->second));
  return {};
}

// Filter must be the name Standard: the only handler the reader knows.
std::expected<void, TolerantError> check_security_handler(const TolerantDocument& document) {
  const auto dict = document.encryption_dictionary();
  if (!dict) return std::unexpected(dict.error());
  const auto filter = (*dict)->get("Filter");
  if (!filter) return std::unexpected(filter.error());
  const auto name = (*filter)->as_name();
  if (!name) return std::unexpected(object_type_error("Name", (*filter)->type_name()));
  const std::string_view text = base::text_view(*name);
  if (text != "Standard") return std::unexpected(errors::UnsupportedSecurityHandler{Bytes(name->begin(), name->end())});
  return {};
}

// An absent entry and one that is not a name both give an empty result, so a malformed filter
// choice is not reported here.
Bytes name_or_empty(const TolerantDictionary& dict, std::string_view key) {
  const auto value = dict.get(key);
  if (!value) return {};
  const auto name = (*value)->as_name();
  if (!name) return {};
  return Bytes(name->begin(), name->end());
}

// The table of named crypt filters and the names that choose among them.
void name_crypt_filters(const TolerantDocument& document, TolerantCryptContext& context) {
  context.crypt_filters = build_crypt_filter_table(document);
  // Dereferenced without a check: both callers have already run TolerantEncryptParams::read, which
  // fails when the dictionary can't be found. A new caller must make sure of the same.
  const TolerantDictionary& dict = **document.encryption_dictionary();
  context.stream_filter_name = name_or_empty(dict, "StmF");
  context.string_filter_name = name_or_empty(dict, "StrF");
  context.embedded_file_filter_name = name_or_empty(dict, "EFF");
}

std::expected<std::shared_ptr<const TolerantCryptContext>, TolerantError> build_context(
    const TolerantDocument& document, ByteView password) {
  // The handler is checked before the parameters are read, so a file with an unknown handler gets
  // that error and not a complaint about some entry.
  if (auto handler = check_security_handler(document); !handler) return std::unexpected(std::move(handler.error()));
  auto params = TolerantEncryptParams::read(document);
  if (!params) return std::unexpected(std::move(params.error()));
  auto key = compute_file_key(*params, document, password);
  if (!key) return std::unexpected(errors::Decryption{key.error()});
  auto context = std::make_shared<TolerantCryptContext>();
  context->file_key = std::move(*key);
  // Named filters only exist from version 4; earlier files use RC4 throughout.
  if (params->v == 4 || params->v == 5) name_crypt_filters(document, *context);
  // Moved last, because the key computation and the version test above still read from params.
  context->params = std::move(*params);
  return context;
}

// A document that encrypts only its embedded files, opened without their password: everything
// but those files reads as stored.
std::expected<std::shared_ptr<const TolerantCryptContext>, TolerantError> build_locked_context(
    const TolerantDocument& document) {
  auto params = TolerantEncryptParams::read(document);
  if (!params) return std::unexpected(std::move(params.error()));
  // No file key is computed for this context; file_key stays as constructed, and
  // embedded_files_locked marks the state.
  auto context = std::make_shared<TolerantCryptContext>();
  name_crypt_filters(document, *context);
  context->embedded_files_locked = true;
  context->params = std::move(*params);
  return context;
}

void decrypt_raw_objects(TolerantReader& reader, std::optional<ObjectId> encrypt_id) {
  for (const auto& [id, raw] : reader.raw_objects) {
    // The encryption dictionary is itself stored unencrypted, so running it through decryption
    // would garble its strings. When there is no id the comparison is false for each object and
    // nothing is skipped.
    if (id == encrypt_id) continue;
    auto parsed = parse_object_slice(reader, raw);
    // An object that can't be parsed is left out of the document and the rest still load.
    if (!parsed) continue;
    // A failure leaves the object as far as it got; the file is still worth reading.
    (void)decrypt_object(*reader.crypt_context, id.number, id.generation, parsed->second);
    reader.document.objects.insert_or_assign(parsed->first, std::move(parsed->second));
  }
}

// Members are grouped by container so that each object stream is decoded once: 200 members in two
// containers cost two decodes, not 200. The groups hold pointers into the members vector, which
// must not change while they are in use. A container that is missing, is not a stream or can't be
// decoded is skipped with its whole group.
void load_compressed_members(TolerantReader& reader, const std::vector<CompressedMember>& members) {
  std::map<std::uint32_t, std::vector<const CompressedMember*>> groups;
  for (const CompressedMember& member : members) groups[member.container].push_back(&member);
  for (const auto& [container, group] : groups) {
    // Object streams and the objects inside them have generation 0 by the format's rules, so the
    // number alone identifies them.
    const auto found = reader.document.objects.find(ObjectId{container, 0});
    if (found == reader.document.objects.end()) continue;
    const auto stream = found->second.as_stream();
    if (!stream) continue;
    const auto contents = parse_object_stream(**stream, reader.options.decode_limit);
    if (!contents) continue;
    for (const CompressedMember* member : group) {
      // Looked up by object number; the index from the cross-reference entry plays no part.
      const auto object = contents->find(ObjectId{member->number, 0});
      if (object == contents->end()) continue;
      reader.document.objects.insert_or_assign(object->first, object->second.clone());
    }
  }
}

void finish(TolerantReader& reader, std::optional<ObjectId> encrypt_id) {
  // The shared context is const, so the encryption reference is set on a copy, which the document
  // then keeps.
  TolerantCryptContext state = *reader.crypt_context;
  state.encrypt_reference = encrypt_id;
  reader.document.encryption_state = std::move(state);
  // From here on encryption_dictionary fails, so anything that reads the dictionary has to run
  // before this. What is still needed later lives in encryption_state.
  if (encrypt_id) reader.document.objects.erase(*encrypt_id);
  reader.document.trailer.remove("Encrypt");
}

}  // namespace

// Fills raw_objects with the bytes of the objects stored directly in the file and returns the ones
// that live in object streams, which have to wait until their containers are decrypted. Entries
// with a bad offset or an unreadable header are passed over silently.
std::vector<CompressedMember> collect_raw_objects(TolerantReader& reader) {
  std::vector<CompressedMember> compressed;
  const ByteView bytes = reader.bytes;
  for (const auto& [number, entry] : reader.document.xref.entries) {
    if (const auto* member = std::get_if<TolerantXrefCompressed>(&entry)) {
      compressed.push_back({number, member->container, member->index});
      continue;
    }
    // std::get throws on any other alternative, so an entry that is not compressed has to be a
    // normal one.
    const std::size_t offset = std::get<TolerantXrefNormal>(entry).offset;
    if (offset > bytes.size()) continue;
    // The copy is filed under the id in the object's own header, not the number in the table. If
    // two entries lead to the same header id, the later one wins.
    const auto header = read_object_header(bytes, offset);
    if (!header) continue;
    const std::size_t end = raw_object_end(bytes, header->second);
    reader.raw_objects.insert_or_assign(header->first, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                                             bytes.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  return compressed;
}

std::expected<void, TolerantError> load_encrypt_dictionary(TolerantReader& reader) {
  const auto id = encrypt_reference(reader.document);
  if (!id) return {};
  // Without raw copies the dictionary is read at its offset, and errors there are returned. With
  // them, a dictionary that is absent or can't be parsed still counts as success here, and the
  // failure shows when the security handler looks it up.
  if (reader.raw_objects.empty()) return load_encrypt_dictionary_at_offset(reader, *id);
  const auto raw = reader.raw_objects.find(*id);
  if (raw == reader.raw_objects.end()) return {};
  if (auto parsed = parse_object_slice(reader, raw->second)) {
    reader.document.objects.insert_or_assign(parsed->first, std::move(parsed->second));
  }
  return {};
}

// The empty password is tried first, even when the caller gave another one, so a file that opens
// without a password ignores a wrong one. In that case accepted stays empty and the key is
// computed from the empty password.
std::expected<PasswordOutcome, TolerantError> set_up_security_handler(TolerantReader& reader) {
  Bytes accepted;
  const bool no_password = !reader.options.password || reader.options.password->empty();
  if (!check_password(reader.document, {})) {
    // Reached only when the empty password failed. The file can still be opened with its embedded
    // files locked, provided the caller gave no password or an empty one; a non-empty password has
    // to be right.
    if (no_password && check_security_handler(reader.document) && encrypts_only_embedded_files(reader.document)) {
      auto context = build_locked_context(reader.document);
      if (!context) return std::unexpected(std::move(context.error()));
      reader.crypt_context = std::move(*context);
      return PasswordOutcome::Accepted;
    }
    // No password at all is reported as an outcome, so the caller can ask for one. An empty string
    // counts as given and goes on to the InvalidPassword error.
    if (!reader.options.password) {
      base::log(base::LogLevel::Warn, detail::kReaderTarget, "PDF is encrypted and requires a password");
      return PasswordOutcome::Required;
    }
    const std::string& password = *reader.options.password;
    accepted.assign(password.begin(), password.end());
    if (!check_password(reader.document, accepted)) {
      base::log(base::LogLevel::Warn, detail::kReaderTarget, "Invalid password provided for encrypted PDF");
      return std::unexpected(errors::InvalidPassword{});
    }
  }
  auto context = build_context(reader.document, accepted);
  if (!context) return std::unexpected(std::move(context.error()));
  reader.crypt_context = std::move(*context);
  return PasswordOutcome::Accepted;
}

std::expected<void, TolerantError> load_encrypted_objects(TolerantReader& reader) {
  const std::vector<CompressedMember> compressed = collect_raw_objects(reader);
  if (auto loaded = load_encrypt_dictionary(reader); !loaded) return loaded;
  auto outcome = set_up_security_handler(reader);
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  // Returns success with no objects decrypted. The raw copies stay in the reader.
  if (*outcome == PasswordOutcome::Required) return {};
  // Must be read before finish, which removes the Encrypt entry from the trailer.
  const std::optional<ObjectId> encrypt_id = encrypt_reference(reader.document);
  decrypt_raw_objects(reader, encrypt_id);
  load_compressed_members(reader, compressed);
  finish(reader, encrypt_id);
  // The raw copies are only needed until every object is parsed.
  reader.raw_objects.clear();
  return {};
}

}  // namespace quirelet::pdf_reader
