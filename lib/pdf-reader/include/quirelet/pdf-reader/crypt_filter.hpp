#pragma once
// The crypt filters that decrypt strings and streams of an encrypted document, one per
// "CFM" method, and the table of named filters that an encryption dictionary declares.
// Filters hold no data: one shared instance serves every object and thread.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "quirelet/pdf-reader/decryption_error.hpp"

namespace quirelet::pdf_reader {

using CryptBytes = std::vector<std::uint8_t>;
using CryptByteView = std::span<const std::uint8_t>;

class CryptFilter {
 public:
  CryptFilter() = default;
  CryptFilter(const CryptFilter&) = delete;
  CryptFilter& operator=(const CryptFilter&) = delete;
  virtual ~CryptFilter() = default;

  // The kind's name for log lines, e.g. Rc4CryptFilter.
  [[nodiscard]] virtual std::string_view debug_name() const noexcept = 0;
  // The method as "CFM" spells it: Identity, V2, AESV2 or AESV3.
  [[nodiscard]] virtual std::string_view method_name() const noexcept = 0;
  // The key for one indirect object; only the low three bytes of `number` take part.
  [[nodiscard]] virtual std::expected<CryptBytes, TolerantDecryptionError> compute_key(
      CryptByteView file_key, std::uint32_t number, std::uint16_t generation) const = 0;
  [[nodiscard]] virtual std::expected<CryptBytes, TolerantDecryptionError> encrypt(CryptByteView key,
                                                                                   CryptByteView data) const = 0;
  [[nodiscard]] virtual std::expected<CryptBytes, TolerantDecryptionError> decrypt(CryptByteView key,
                                                                                   CryptByteView data) const = 0;
};

class IdentityCryptFilter final : public CryptFilter {
 public:
  [[nodiscard]] std::string_view debug_name() const noexcept override { return "IdentityCryptFilter"; }
  [[nodiscard]] std::string_view method_name() const noexcept override { return "Identity"; }
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> compute_key(CryptByteView file_key, std::uint32_t,
                                                                               std::uint16_t) const override;
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> encrypt(CryptByteView key,
                                                                           CryptByteView data) const override;
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> decrypt(CryptByteView key,
                                                                           CryptByteView data) const override;
};

class Rc4CryptFilter final : public CryptFilter {
 public:
  [[nodiscard]] std::string_view debug_name() const noexcept override { return "Rc4CryptFilter"; }
  [[nodiscard]] std::string_view method_name() const noexcept override { return "V2"; }
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> compute_key(CryptByteView file_key,
                                                                               std::uint32_t number,
                                                                               std::uint16_t generation) const override;
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> encrypt(CryptByteView key,
                                                                           CryptByteView data) const override;
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> decrypt(CryptByteView key,
                                                                           CryptByteView data) const override;
};

// AES-128 in CBC mode, the initialisation vector in front of the data, PKCS #7 padding.
class Aes128CryptFilter final : public CryptFilter {
 public:
  [[nodiscard]] std::string_view debug_name() const noexcept override { return "Aes128CryptFilter"; }
  [[nodiscard]] std::string_view method_name() const noexcept override { return "AESV2"; }
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> compute_key(CryptByteView file_key,
                                                                               std::uint32_t number,
                                                                               std::uint16_t generation) const override;
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> encrypt(CryptByteView key,
                                                                           CryptByteView data) const override;
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> decrypt(CryptByteView key,
                                                                           CryptByteView data) const override;
};

// As Aes128CryptFilter with AES-256; the file key serves every object unchanged.
class Aes256CryptFilter final : public CryptFilter {
 public:
  [[nodiscard]] std::string_view debug_name() const noexcept override { return "Aes256CryptFilter"; }
  [[nodiscard]] std::string_view method_name() const noexcept override { return "AESV3"; }
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> compute_key(CryptByteView file_key, std::uint32_t,
                                                                               std::uint16_t) const override;
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> encrypt(CryptByteView key,
                                                                           CryptByteView data) const override;
  [[nodiscard]] std::expected<CryptBytes, TolerantDecryptionError> decrypt(CryptByteView key,
                                                                           CryptByteView data) const override;
};

// Filters by their name in "CF" (without the slash), ordered byte-wise.
using CryptFilterTable = std::map<CryptBytes, std::shared_ptr<const CryptFilter>>;

}  // namespace quirelet::pdf_reader
