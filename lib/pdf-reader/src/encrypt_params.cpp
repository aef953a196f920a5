// Reading the encryption dictionary into checked values. Entries are taken as stored: a
// reference where a value belongs counts as the wrong type.
#include "quirelet/pdf-reader/crypt_context.hpp"
#include "quirelet/pdf-reader/document.hpp"

namespace quirelet::pdf_reader {
namespace {

using Kind = TolerantDecryptionError::Kind;

TolerantError decryption(Kind kind) {
  return errors::Decryption{TolerantDecryptionError(kind)};
}

// A required integer entry: `missing` when absent, InvalidType when not an integer.
std::expected<std::int64_t, TolerantError> required_integer(const TolerantDictionary& dict, std::string_view key,
                                                            Kind missing) {
  const auto value = dict.get(key);
  if (!value) return std::unexpected(decryption(missing));
  const auto number = (*value)->as_integer();
  if (!number) return std::unexpected(decryption(Kind::InvalidType));
  return *number;
}

// O or U: 32 bytes up to revision 4, the first 48 of at least 48 from revision 5.
std::expected<Bytes, TolerantError> hash_value(const TolerantDictionary& dict, std::string_view key, Kind missing,
                                               std::int64_t revision) {
  const auto value = dict.get(key);
  if (!value) return std::unexpected(decryption(missing));
  const auto bytes = (*value)->as_string_bytes();
  if (!bytes) return std::unexpected(decryption(Kind::InvalidType));
  // For example, at revision 6 a value of 127 bytes passes and loses its last 79, while 47 bytes
  // fail. At revision 3 a value of 33 bytes fails, since nothing is cut there.
  if (revision <= 4 ? bytes->size() != 32 : bytes->size() < 48)
    return std::unexpected(decryption(Kind::InvalidHashLength));
  return Bytes(bytes->begin(), bytes->begin() + (revision <= 4 ? 32 : 48));
}

// OE, UE and Perms: any string, or nothing; from revision 5 exactly `size` bytes.
std::expected<Bytes, TolerantError> cipher_value(const TolerantDictionary& dict, std::string_view key,
                                                 std::int64_t revision, std::size_t size) {
  // An absent entry and one of the wrong type both leave this empty. Up to revision 4 the empty
  // value is returned as a success; from revision 5 it fails the size test below.
  Bytes out;
  if (const auto value = dict.get(key)) {
    if (const auto bytes = (*value)->as_string_bytes()) out.assign(bytes->begin(), bytes->end());
  }
  if (revision >= 5 && out.size() != size) return std::unexpected(decryption(Kind::InvalidCipherTextLength));
  return out;
}

// The key length that V implies or allows, given the Length entry.
std::expected<std::optional<std::size_t>, TolerantError> key_length_for(std::int64_t v,
                                                                        std::optional<std::size_t> length) {
  // Lengths are in bits. Versions 1 and 2 hand back the Length entry as it came, so an empty
  // result there means the file gave none, while versions 4 and 5 return a number even without the
  // entry.
  switch (v) {
    case 0:
    case 3: return std::unexpected(decryption(Kind::InvalidVersion));
    case 1:
      if (length && *length != 40) return std::unexpected(decryption(Kind::InvalidKeyLength));
      return length;
    case 2:
      // The length must be a whole number of bytes: 56 passes, 60 fails because 60 % 8 is 4, and
      // 136 fails as too long.
      if (length && (*length % 8 != 0 || *length < 40 || *length > 128)) {
        return std::unexpected(decryption(Kind::InvalidKeyLength));
      }
      return length;
    case 4:
      if (length && *length != 128) return std::unexpected(decryption(Kind::InvalidKeyLength));
      return std::size_t{128};
    case 5:
      if (length && *length != 256) return std::unexpected(decryption(Kind::InvalidKeyLength));
      return std::size_t{256};
    default: return std::unexpected(decryption(Kind::UnsupportedVersion));
  }
}

}  // namespace

// The order of the reads decides which error is reported when several entries are bad. V comes
// after Length because the length is judged by version, and R must come before the hash and cipher
// values because their sizes depend on it. Whatever keeps the dictionary from being found, the
// caller sees MissingEncryptDictionary.
std::expected<TolerantEncryptParams, TolerantError> TolerantEncryptParams::read(const TolerantDocument& document) {
  const auto found = document.encryption_dictionary();
  if (!found) return std::unexpected(decryption(Kind::MissingEncryptDictionary));
  const TolerantDictionary& dict = **found;
  TolerantEncryptParams params;

  // An absent entry keeps the default that params was built with; a present one must be a boolean.
  if (const auto value = dict.get("EncryptMetadata")) {
    const auto flag = (*value)->as_boolean();
    if (!flag) return std::unexpected(decryption(Kind::InvalidType));
    params.encrypt_metadata = *flag;
  }

  std::optional<std::size_t> length;
  if (const auto value = dict.get("Length")) {
    const auto number = (*value)->as_integer();
    // This passes on the error of as_integer itself, unlike the required entries, where a wrong
    // type becomes InvalidType.
    if (!number) return std::unexpected(number.error());
    // The sign must be tested before the cast, since a negative number such as -8 would wrap to a
    // huge unsigned length.
    if (*number < 0) return std::unexpected(errors::TryFromInt{});
    length = static_cast<std::size_t>(*number);
  }

  const auto v = required_integer(dict, "V", Kind::MissingVersion);
  if (!v) return std::unexpected(v.error());
  params.v = *v;
  auto key_length = key_length_for(params.v, length);
  if (!key_length) return std::unexpected(std::move(key_length.error()));
  params.key_length = *key_length;

  const auto r = required_integer(dict, "R", Kind::MissingRevision);
  if (!r) return std::unexpected(r.error());
  params.r = *r;

  auto o = hash_value(dict, "O", Kind::MissingOwnerPassword, params.r);
  if (!o) return std::unexpected(std::move(o.error()));
  params.o = std::move(*o);
  // Below revision 5 the size of 32 is not enforced, so older files may leave OE and UE out or
  // store them with another length.
  auto oe = cipher_value(dict, "OE", params.r, 32);
  if (!oe) return std::unexpected(std::move(oe.error()));
  params.oe = std::move(*oe);
  auto u = hash_value(dict, "U", Kind::MissingUserPassword, params.r);
  if (!u) return std::unexpected(std::move(u.error()));
  params.u = std::move(*u);
  auto ue = cipher_value(dict, "UE", params.r, 32);
  if (!ue) return std::unexpected(std::move(ue.error()));
  params.ue = std::move(*ue);

  // P must be present and an integer, but no range is checked, so a negative value passes.
  const auto p = required_integer(dict, "P", Kind::MissingPermissions);
  if (!p) return std::unexpected(p.error());
  params.p = *p;

  auto perms = cipher_value(dict, "Perms", params.r, 16);
  if (!perms) return std::unexpected(std::move(perms.error()));
  params.perms = std::move(*perms);
  return params;
}

}  // namespace quirelet::pdf_reader
