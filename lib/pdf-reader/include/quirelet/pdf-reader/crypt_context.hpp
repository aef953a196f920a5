#pragma once
// What an encrypted load keeps once the password is accepted: the checked values of the
// encryption dictionary, the file key and the crypt filters. The document keeps a copy as
// its encryption state, so this header stays free of the object model.
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "quirelet/pdf-reader/crypt_filter.hpp"
#include "quirelet/pdf-reader/object_id.hpp"

namespace quirelet::pdf_reader {

struct TolerantDocument;
class TolerantError;

struct TolerantEncryptParams {
  std::optional<std::size_t> key_length;  // in bits
  std::vector<std::uint8_t> o;            // 32 bytes up to revision 4, 48 from revision 5
  std::vector<std::uint8_t> oe;
  std::vector<std::uint8_t> u;
  std::vector<std::uint8_t> ue;
  std::vector<std::uint8_t> perms;
  std::int64_t v = 0;
  std::int64_t r = 0;
  std::int64_t p = 0;
  bool encrypt_metadata = true;

  // Reads and checks the document's encryption dictionary (the trailer's "Encrypt" reference).
  [[nodiscard]] static std::expected<TolerantEncryptParams, TolerantError> read(const TolerantDocument& document);

  friend bool operator==(const TolerantEncryptParams&, const TolerantEncryptParams&) = default;
};

struct TolerantCryptContext {
  TolerantEncryptParams params;
  std::vector<std::uint8_t> file_key;
  std::vector<std::uint8_t> stream_filter_name;         // empty when "StmF" gives none
  std::vector<std::uint8_t> string_filter_name;         // empty when "StrF" gives none
  std::vector<std::uint8_t> embedded_file_filter_name;  // empty when "EFF" gives none
  CryptFilterTable crypt_filters;                       // copies share the filters
  // Opened without the password of a document that encrypts only its embedded files: there is
  // no file key, and whatever a filter other than Identity would decrypt stays as stored.
  bool embedded_files_locked = false;
  // Set in the document's copy: the id the trailer's Encrypt named, none when it was direct.
  std::optional<ObjectId> encrypt_reference;
};

// The filter for streams or strings: the named table entry, else the identity filter for the
// predefined name Identity, else a fresh RC4 filter (an empty or unknown name means RC4).
[[nodiscard]] std::shared_ptr<const CryptFilter> stream_crypt_filter(const TolerantCryptContext& context);
[[nodiscard]] std::shared_ptr<const CryptFilter> string_crypt_filter(const TolerantCryptContext& context);
// The filter for embedded-file streams: the one "EFF" names, else the stream filter.
[[nodiscard]] std::shared_ptr<const CryptFilter> embedded_file_crypt_filter(const TolerantCryptContext& context);

}  // namespace quirelet::pdf_reader
