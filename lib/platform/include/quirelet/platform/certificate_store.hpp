#pragma once
// The user's personal certificate store and its key provider, reached the way the Windows store
// and CNG are: open the store, walk its certificates, acquire a certificate's private key, ask
// the key for its algorithm group and length, sign a hash with it, free it. On this platform the
// store is a folder of PKCS #12 identities and the keys sign through OpenSSL; results keep the
// Windows shapes (ECDSA as raw r||s, RSA as PKCS #1 v1.5 bytes) and failures are numeric codes.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::platform {

// A numeric status as the store and key provider report it (a Win32 error or an NTE_ value).
using StoreStatus = std::uint32_t;
inline constexpr StoreStatus kStoreNotFound = 0x00000002;          // ERROR_FILE_NOT_FOUND
inline constexpr StoreStatus kStoreInvalidParameter = 0x80090027;  // NTE_INVALID_PARAMETER
inline constexpr StoreStatus kStoreBufferTooSmall = 0x80090028;    // NTE_BUFFER_TOO_SMALL
inline constexpr StoreStatus kStoreNotSupported = 0x80090029;      // NTE_NOT_SUPPORTED
inline constexpr StoreStatus kStoreNoKey = 0x8009200B;             // CRYPT_E_NO_KEY_PROPERTY
inline constexpr StoreStatus kStoreSignFailed = 0x80090006;        // NTE_BAD_SIGNATURE

// Where the store lives. The folder's PKCS #12 files are opened with `password` (empty for
// files exported without one); it comes from the user's settings, never from the program.
struct CertificateStoreSettings {
  std::filesystem::path folder;
  std::string password;
};

// How a hash is padded for signing: PKCS #1 v1.5 for RSA keys, none for ECDSA keys.
enum class StorePadding : std::uint8_t { None, Pkcs1 };

// A private key handed out by the key provider; freeing the object frees the key.
class StoreKey {
 public:
  struct Impl;
  explicit StoreKey(std::unique_ptr<Impl> impl);
  ~StoreKey();
  StoreKey(const StoreKey&) = delete;
  StoreKey& operator=(const StoreKey&) = delete;

  // "RSA", "ECDSA" or "ECDH".
  [[nodiscard]] std::expected<std::string, StoreStatus> algorithm_group() const;
  // The key length in bits.
  [[nodiscard]] std::expected<std::uint32_t, StoreStatus> length() const;
  // Signs a precomputed hash. `hash_algorithm` ("SHA256", "SHA384", "SHA512") names the hash for
  // PKCS #1 padding. With an empty `out` only the signature size is returned; otherwise the
  // signature is written to `out` (which must be large enough) and its length returned.
  [[nodiscard]] std::expected<std::size_t, StoreStatus> sign_hash(std::span<const std::uint8_t> hash,
                                                                  std::string_view hash_algorithm, StorePadding padding,
                                                                  std::span<std::uint8_t> out) const;

 private:
  std::unique_ptr<Impl> impl_;
};

// An open store: its certificates in store order. Closed when the object goes; keys acquired
// from it stay usable after that.
class CertificateStore {
 public:
  struct Impl;
  explicit CertificateStore(std::unique_ptr<Impl> impl);
  ~CertificateStore();
  CertificateStore(const CertificateStore&) = delete;
  CertificateStore& operator=(const CertificateStore&) = delete;

  [[nodiscard]] std::size_t certificate_count() const noexcept;
  // The DER of certificate `index` (below certificate_count()).
  [[nodiscard]] std::span<const std::uint8_t> certificate(std::size_t index) const noexcept;
  // The private key that belongs to certificate `index`, without asking the user anything.
  [[nodiscard]] std::expected<std::unique_ptr<StoreKey>, StoreStatus> acquire_key(std::size_t index) const;

 private:
  std::unique_ptr<Impl> impl_;
};

// Opens the current user's personal store; a store that does not exist fails with kStoreNotFound.
[[nodiscard]] std::expected<std::unique_ptr<CertificateStore>, StoreStatus> open_personal_store(
    const CertificateStoreSettings& settings);

}  // namespace quirelet::platform
