#pragma once
#include <cstdint>
#include <string>

namespace quirelet::pdf_reader {

// Why a SASLprep preparation failed; only the first two ever come from the preparation.
struct StringPrepFailure {
  enum class Kind : std::uint8_t {
    ProhibitedCharacter,
    ProhibitedBidirectionalText,
    StartsWithCombiningMark,
    EmptyString
  };
  Kind kind = Kind::ProhibitedCharacter;
  char32_t character = 0;  // for ProhibitedCharacter
  friend bool operator==(const StringPrepFailure&, const StringPrepFailure&) = default;
};

// The payload of TolerantError's Decryption kind; its message is always "decryption error".
struct TolerantDecryptionError {
  enum class Kind : std::uint8_t {
    MissingEncryptDictionary,
    MissingVersion,
    MissingRevision,
    MissingOwnerPassword,
    MissingUserPassword,
    MissingPermissions,
    MissingFileID,
    InvalidHashLength,
    InvalidKeyLength,
    InvalidCipherTextLength,
    InvalidPermissionLength,
    InvalidVersion,
    InvalidRevision,
    InvalidType,
    NotDecryptable,
    IncorrectPassword,
    UnsupportedEncryption,
    UnsupportedVersion,
    UnsupportedRevision,
    StringPrep,
    Padding,
  };
  Kind kind = Kind::MissingEncryptDictionary;
  StringPrepFailure string_prep{};  // for StringPrep

  TolerantDecryptionError() = default;
  TolerantDecryptionError(Kind k) : kind(k) {}  // NOLINT(google-explicit-constructor)
  TolerantDecryptionError(StringPrepFailure failure) : kind(Kind::StringPrep), string_prep(failure) {}  // NOLINT

  // The kind name, `StringPrep` followed by its failure in parentheses.
  void debug(std::string& sink) const;
  friend bool operator==(const TolerantDecryptionError&, const TolerantDecryptionError&) = default;
};

}  // namespace quirelet::pdf_reader
