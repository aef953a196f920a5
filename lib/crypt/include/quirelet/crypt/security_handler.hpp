#pragma once
// The standard security handler: the encryption dictionary reduced to plain values, the
// password check that yields the file key, and the per-object cipher rules built on it.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::crypt {

// The cipher of one crypt filter.
enum class CryptMethod : std::uint8_t { None, Rc4, AesV2, AesV3 };

// One entry of /CF: the name under which the filter stands and its cipher.
struct CryptFilterEntry {
  std::string name;
  CryptMethod method = CryptMethod::None;
  // /AuthEvent /EFOpen: the password is asked for when an embedded file is opened, not when the
  // document is.
  bool on_embedded_file_open = false;
  friend bool operator==(const CryptFilterEntry&, const CryptFilterEntry&) = default;
};

// The values of an encryption dictionary that the handler uses; absent entries take the
// defaults given here.
struct EncryptionDict {
  std::string filter;
  Bytes o, u, oe, ue, perms;
  std::vector<CryptFilterEntry> crypt_filters;
  std::string stm_f = "Identity";
  std::string str_f = "Identity";
  std::string eff;
  std::int64_t v = 0;
  std::int64_t r = 0;
  std::int64_t length = 40;  // bits
  // False when the file gave no usable key length (before crypt filters, /Length missing,
  // misspelt or no number): `length` is then only the 40-bit default, tried first, and the
  // password check also tries the other key lengths an MD5 key can have.
  bool length_known = true;
  std::int32_t p = -1;
  bool encrypt_metadata = true;
  friend bool operator==(const EncryptionDict&, const EncryptionDict&) = default;
};

// The encryption state of one document. Made once and never changed; documents, their clones
// and snapshots and the writer share it through SecurityHandlerRef.
struct StandardSecurityHandler {
  EncryptionDict dict;
  Bytes file_key;
  // The user password recovered from /O when the owner password matched at revisions 2 to 4
  // (and the user password of new RC4/AES-128 encryption).
  std::optional<Bytes> user_password;
  // True when the password matched only as the user password.
  bool opened_as_user = false;
  // True for a document that encrypts nothing but its embedded files and was opened without
  // their password: there is no file key, everything else reads as it is stored, and the
  // embedded files stay as stored too, unreadable until the document is opened with the password.
  bool embedded_files_locked = false;
};
using SecurityHandlerRef = std::shared_ptr<const StandardSecurityHandler>;

// StringPrep: SASLprep refused an AES-256 password, so no key can be made from it.
enum class CryptErrorKind : std::uint8_t { WrongPassword, Unsupported, Malformed, StringPrep };

// Why a password check failed; `text` is the detail of Unsupported and Malformed. A StringPrep
// refusal carries the prohibited character, or 0 when the text's directions broke the rule.
struct CryptError {
  CryptErrorKind kind = CryptErrorKind::WrongPassword;
  std::string text;
  char32_t prohibited = 0;

  [[nodiscard]] static CryptError wrong_password() { return {CryptErrorKind::WrongPassword, {}}; }
  [[nodiscard]] static CryptError unsupported(std::string text) {
    return {CryptErrorKind::Unsupported, std::move(text)};
  }
  [[nodiscard]] static CryptError malformed(std::string text) { return {CryptErrorKind::Malformed, std::move(text)}; }
  [[nodiscard]] static CryptError prohibited_character(char32_t c) { return {CryptErrorKind::StringPrep, {}, c}; }
  [[nodiscard]] static CryptError bidirectional_text() { return {CryptErrorKind::StringPrep, {}, 0}; }

  // "the password is incorrect", "unsupported security handler: …", "malformed encryption
  // dictionary: …", "the password can't be used: …".
  [[nodiscard]] std::string describe() const;
  friend bool operator==(const CryptError&, const CryptError&) = default;
};

// Whether a dictionary encrypts only embedded files: strings and streams pass through unchanged,
// and the embedded files' crypt filter asks for the password when one of them is opened.
[[nodiscard]] bool encrypts_only_embedded_files(const EncryptionDict& dict);

// Checks `password` (UTF-8 bytes; absent means empty) first as the owner password, then as the
// user password, and derives the file key. `file_id` is the first element of the trailer's /ID.
// A document that encrypts only its embedded files opens without its password (absent or empty)
// with a handler whose embedded files stay locked; a wrong password that is given is refused.
[[nodiscard]] std::expected<StandardSecurityHandler, CryptError> authenticate_password(
    EncryptionDict dict, ByteView file_id, std::optional<ByteView> password);

// The key objects are encrypted with, from the key that passed the password check. A
// crypt-filter handler (/V 4) given a key shorter than 16 bytes checks the password with that
// key but completes it with zero bytes to 16 before any object key is made from it, as the
// writers of such files do; every other key is used as checked.
[[nodiscard]] Bytes object_file_key(std::int64_t version, Bytes checked_key);

enum class CryptDirection : std::uint8_t { Decrypt, Encrypt };

// The question put to crypt_method_for: which data is to be transformed.
struct CryptSelector {
  enum class Kind : std::uint8_t { Strings, Streams, EmbeddedFiles, Named };
  Kind kind = Kind::Strings;
  std::string_view name;  // the crypt filter's name for Named

  [[nodiscard]] static CryptSelector strings() noexcept { return {Kind::Strings, {}}; }
  [[nodiscard]] static CryptSelector streams() noexcept { return {Kind::Streams, {}}; }
  [[nodiscard]] static CryptSelector embedded_files() noexcept { return {Kind::EmbeddedFiles, {}}; }
  [[nodiscard]] static CryptSelector named(std::string_view name) noexcept { return {Kind::Named, name}; }
};

// Below /V 4 everything is RC4; from /V 4 on the named crypt filter decides, and Identity, an
// empty name or a name missing from /CF mean the data are left as they are.
[[nodiscard]] CryptMethod crypt_method_for(const EncryptionDict& dict, const CryptSelector& selector);

// The key of one object: the file key itself for AesV3, else the salted MD5 of file key,
// object number and generation (at most 16 bytes).
[[nodiscard]] Bytes object_key(ByteView file_key, CryptMethod method, std::uint32_t number, std::uint16_t generation);

// Runs the cipher over one string or stream body. Never fails: AES data shorter than one block
// decrypt to nothing and padding that does not check out is kept. Encrypting with AES derives
// the initialisation vector from key, object and plaintext, so equal input gives equal output.
[[nodiscard]] Bytes crypt_data(ByteView file_key, CryptMethod method, std::uint32_t number, std::uint16_t generation,
                               ByteView data, CryptDirection direction);

}  // namespace quirelet::crypt
