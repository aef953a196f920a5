#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/crypt/security_handler.hpp"

namespace quirelet::crypt {

std::string CryptError::describe() const {
  switch (kind) {
    case CryptErrorKind::WrongPassword: return "the password is incorrect";
    case CryptErrorKind::Unsupported: return "unsupported security handler: " + text;
    case CryptErrorKind::Malformed: return "malformed encryption dictionary: " + text;
    case CryptErrorKind::StringPrep:
      if (prohibited == 0) return "the password can't be used: it mixes right-to-left and left-to-right text";
      {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(prohibited));
        return std::string("the password can't be used: it contains the character ") + code + ", which is not allowed";
      }
  }
  std::unreachable();
}

namespace {

std::optional<Bytes> compare_user_password(const EncryptionDict& dict, ByteView file_id, ByteView password) {
  Bytes key = compute_file_key({dict.r, dict.length, dict.o, dict.p, dict.encrypt_metadata, file_id}, password);
  const auto expected = compute_user_value(dict.r, file_id, key);
  const std::size_t n = dict.r == 2 ? 32 : 16;
  if (dict.u.size() < n ||
      !std::equal(dict.u.begin(), dict.u.begin() + static_cast<std::ptrdiff_t>(n), expected.begin()))
    return std::nullopt;
  return key;
}

// Some writers derive the key without the metadata marker even though they mark metadata as
// unencrypted; the second try lets those files open while metadata stays unencrypted.
std::optional<Bytes> check_user_password(const EncryptionDict& dict, ByteView file_id, ByteView password) {
  if (auto key = compare_user_password(dict, file_id, password)) return key;
  if (dict.r >= 4 && !dict.encrypt_metadata) {
    EncryptionDict marked = dict;
    marked.encrypt_metadata = true;
    return compare_user_password(marked, file_id, password);
  }
  return std::nullopt;
}

// The user password hidden in /O, decrypted with the owner key.
Bytes recover_user_password(const EncryptionDict& dict, ByteView owner_key) {
  Bytes candidate(dict.o.begin(),
                  dict.o.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(dict.o.size(), 32)));
  if (dict.r == 2) return rc4(owner_key, candidate);
  for (int i = 19; i >= 0; --i) candidate = rc4_with_mask(owner_key, static_cast<std::uint8_t>(i), candidate);
  return candidate;
}

std::expected<StandardSecurityHandler, CryptError> authenticate_md5_with_length(EncryptionDict dict, ByteView file_id,
                                                                                ByteView pw) {
  // Files with keys shorter than 128 bits hide the user password under either form of the owner
  // key; the second is only tried when it differs.
  std::vector<Bytes> owner_keys{compute_owner_key(dict.r, dict.length, pw)};
  if (Bytes other = compute_owner_key_short_passes(dict.r, dict.length, pw); other != owner_keys.front())
    owner_keys.push_back(std::move(other));
  for (const Bytes& owner_key : owner_keys) {
    const Bytes candidate = recover_user_password(dict, owner_key);
    if (auto key = check_user_password(dict, file_id, candidate)) {
      return StandardSecurityHandler{std::move(dict), std::move(*key), strip_password_padding(candidate), false};
    }
  }
  if (auto key = check_user_password(dict, file_id, pw)) {
    return StandardSecurityHandler{std::move(dict), std::move(*key), std::nullopt, true};
  }
  return std::unexpected(CryptError::wrong_password());
}

// Revision 2 keys always have 5 bytes; from revision 3 on a dictionary that gives no length is
// tried with the 40-bit default first and then with every other length its writer could have
// chosen (40 to 128 bits in steps of 8), so that such a file opens with the password that opens
// it elsewhere. The handler keeps the length that matched, which a save writes back.
std::expected<StandardSecurityHandler, CryptError> authenticate_md5(EncryptionDict dict, ByteView file_id,
                                                                    ByteView password) {
  const Bytes pw = pdf_doc_password(password);
  if (dict.length_known || dict.r == 2) return authenticate_md5_with_length(std::move(dict), file_id, pw);
  constexpr std::int64_t kDefaultBits = 40;
  constexpr std::int64_t kLongestBits = 128;
  constexpr std::int64_t kStep = 8;
  for (std::int64_t bits = kDefaultBits; bits <= kLongestBits; bits += kStep) {
    EncryptionDict tried = dict;
    tried.length = bits;
    tried.length_known = true;
    if (auto handler = authenticate_md5_with_length(std::move(tried), file_id, pw)) return handler;
  }
  return std::unexpected(CryptError::wrong_password());
}

enum class Role : std::uint8_t { Owner, User };

// Returns the file key on a match, nothing when the password does not match.
std::expected<std::optional<Bytes>, CryptError> authenticate_r6(const EncryptionDict& dict, ByteView pw, Role role) {
  if (dict.u.size() < 48 || dict.o.size() < 48)
    return std::unexpected(CryptError::malformed("/O and /U must be 48 bytes for R5/R6"));
  const ByteView x = role == Role::Owner ? ByteView(dict.o) : ByteView(dict.u);
  const ByteView udata = role == Role::Owner ? ByteView(dict.u).first(48) : ByteView();
  const auto hash = revision6_hash(dict.r, pw, x.subspan(32, 8), udata);
  if (!std::equal(hash.begin(), hash.end(), x.begin())) return std::optional<Bytes>();
  const Bytes& e = role == Role::Owner ? dict.oe : dict.ue;
  if (e.size() < 32) return std::unexpected(CryptError::malformed("/OE or /UE must be 32 bytes"));
  const auto intermediate = revision6_hash(dict.r, pw, x.subspan(40, 8), udata);
  return std::optional<Bytes>(aes_cbc_decrypt(intermediate, {}, ByteView(e).first(32), Padding::None));
}

std::expected<StandardSecurityHandler, CryptError> authenticate_sha2(EncryptionDict dict, ByteView password) {
  const Bytes pw = saslprep_password(password);
  for (const Role role : {Role::Owner, Role::User}) {
    auto key = authenticate_r6(dict, pw, role);
    if (!key) return std::unexpected(key.error());
    if (*key) return StandardSecurityHandler{std::move(dict), std::move(**key), std::nullopt, role == Role::User};
  }
  return std::unexpected(CryptError::wrong_password());
}

}  // namespace

std::expected<StandardSecurityHandler, CryptError> authenticate_password(EncryptionDict dict, ByteView file_id,
                                                                         std::optional<ByteView> password) {
  if (!dict.filter.empty() && dict.filter != "Standard") {
    const std::span<const std::uint8_t> name = base::byte_view(dict.filter);
    return std::unexpected(CryptError::unsupported("/Filter /" + base::utf8_lossy(name)));
  }
  const ByteView given = password.value_or(ByteView());
  const bool only_embedded_files = encrypts_only_embedded_files(dict);
  std::expected<StandardSecurityHandler, CryptError> checked;
  if (dict.r >= 2 && dict.r <= 4) {
    checked = authenticate_md5(dict, file_id, given);
  } else if (dict.r == 5 || dict.r == 6) {
    checked = authenticate_sha2(dict, given);
  } else {
    return std::unexpected(CryptError::unsupported("revision " + std::to_string(dict.r)));
  }
  // Such a document asks for its password only when an embedded file is opened.
  if (!checked && checked.error().kind == CryptErrorKind::WrongPassword && given.empty() && only_embedded_files) {
    return StandardSecurityHandler{std::move(dict), {}, std::nullopt, true, true};
  }
  return checked;
}

}  // namespace quirelet::crypt
