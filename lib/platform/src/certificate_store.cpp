// The personal certificate store as a folder of PKCS #12 files, one identity per file, taken in
// file-name order. Keys sign through OpenSSL and answer in the shapes the Windows key provider
// uses, so the signing code above sees one platform whatever serves it.
#include "quirelet/platform/certificate_store.hpp"

#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace quirelet::platform {
namespace {

// Identity files are small; anything larger is not one and is not read into memory.
constexpr std::uintmax_t kMaxIdentityFileSize = 1U << 20;

// A shared_ptr does not carry its deleter in its type, so this one has to be passed wherever a
// Pkey takes over a raw key; otherwise plain delete would be applied to an object that OpenSSL
// allocated.
struct PkeyFree {
  void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
using Pkey = std::shared_ptr<EVP_PKEY>;

// The certificate is held as DER bytes, independent of the OpenSSL objects it was read from.
// read_identity gives out no Identity with an empty certificate.
struct Identity {
  std::vector<std::uint8_t> certificate;
  Pkey key;  // empty when the file carries no private key
};

std::optional<std::vector<std::uint8_t>> read_small_file(const std::filesystem::path& path) {
  std::error_code ec;
  // The size is checked before the file is opened. Empty files are refused too; a file of exactly
  // 1048576 bytes still passes.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kMaxIdentityFileSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators read the stream buffer directly and leave the stream's state alone, so this
  // catches the file that could not be opened.
  if (!in.good() && !in.eof()) return std::nullopt;
  return out;
}

std::vector<std::uint8_t> certificate_der(X509* certificate) {
  // Given a null pointer, i2d_X509 allocates the buffer itself, and the caller has to release it
  // with OPENSSL_free. An empty result makes read_identity drop the whole identity.
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  if (length <= 0) return {};
  std::vector<std::uint8_t> out(der, der + length);
  OPENSSL_free(der);
  return out;
}

// One identity from a PKCS #12 file, or none when the file is not one or the password fails.
std::optional<Identity> read_identity(const std::vector<std::uint8_t>& file, const std::string& password) {
  // The decoder advances the pointer it is given, so it works on a separate cursor.
  const unsigned char* cursor = file.data();
  PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(file.size()));
  if (p12 == nullptr) return std::nullopt;
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* others = nullptr;
  const bool parsed = PKCS12_parse(p12, password.c_str(), &key, &certificate, &others) == 1;
  PKCS12_free(p12);
  std::optional<Identity> identity;
  // PKCS12_parse fills `certificate` only with the one that matches the private key. A file
  // without a key leaves it null and puts its certificates in `others`, whose first one is then
  // taken. `chosen` is borrowed from one of the two and is not freed itself.
  X509* chosen = certificate != nullptr
                     ? certificate
                     : (others != nullptr && sk_X509_num(others) > 0 ? sk_X509_value(others, 0) : nullptr);
  if (parsed && chosen != nullptr) {
    identity = Identity{certificate_der(chosen), key != nullptr ? Pkey(key, PkeyFree{}) : Pkey()};
    // The Pkey owns the key now; clearing the raw pointer keeps the EVP_PKEY_free below from
    // releasing it a second time.
    key = nullptr;
    if (identity->certificate.empty()) identity.reset();
  }
  // These three accept null, so every outcome after the parse, failed or not, passes through the
  // same clean-up.
  EVP_PKEY_free(key);
  X509_free(certificate);
  sk_X509_pop_free(others, X509_free);
  return identity;
}

// The name is compared exactly and has to agree with the hash's length: 32 bytes named "SHA384"
// are refused, and so is "sha256".
bool is_hash_name_for(std::size_t hash_size, std::string_view name) {
  return (hash_size == 32 && name == "SHA256") || (hash_size == 48 && name == "SHA384") ||
         (hash_size == 64 && name == "SHA512");
}

struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const noexcept { EVP_PKEY_CTX_free(ctx); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// OpenSSL writes an ECDSA signature as DER; the key provider hands out r and s in fixed width.
std::optional<std::vector<std::uint8_t>> raw_ecdsa(const std::vector<std::uint8_t>& der, std::size_t width) {
  const unsigned char* cursor = der.data();
  ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(der.size()));
  if (sig == nullptr) return std::nullopt;
  std::vector<std::uint8_t> out(width * 2);
  // BN_bn2binpad fills up with zero bytes on the left, so r and s keep their full width even when
  // their value is short, and it fails when a number does not fit. With a width of 32, r takes
  // bytes 0 to 31 and s bytes 32 to 63.
  const bool ok = BN_bn2binpad(ECDSA_SIG_get0_r(sig), out.data(), static_cast<int>(width)) >= 0 &&
                  BN_bn2binpad(ECDSA_SIG_get0_s(sig), out.data() + width, static_cast<int>(width)) >= 0;
  ECDSA_SIG_free(sig);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

struct StoreKey::Impl {
  Pkey key;
};

// A position in this vector is the index that certificate() and acquire_key() take.
// open_personal_store fills it before the store exists, and no method here changes it later.
struct CertificateStore::Impl {
  std::vector<Identity> identities;
};

StoreKey::StoreKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
StoreKey::~StoreKey() = default;

std::expected<std::string, StoreStatus> StoreKey::algorithm_group() const {
  switch (EVP_PKEY_get_base_id(impl_->key.get())) {
    case EVP_PKEY_RSA: return "RSA";
    case EVP_PKEY_EC: return "ECDSA";
    default: return std::unexpected(kStoreNotSupported);
  }
}

std::expected<std::uint32_t, StoreStatus> StoreKey::length() const {
  const int bits = EVP_PKEY_get_bits(impl_->key.get());
  if (bits <= 0) return std::unexpected(kStoreNotSupported);
  return static_cast<std::uint32_t>(bits);
}

// Signs a hash that is already computed. An empty `out` asks for the size needed, but key type,
// hash and padding are checked first, so a size query can fail with the same parameter errors as a
// real call.
std::expected<std::size_t, StoreStatus> StoreKey::sign_hash(std::span<const std::uint8_t> hash,
                                                            std::string_view hash_algorithm, StorePadding padding,
                                                            std::span<std::uint8_t> out) const {
  EVP_PKEY* key = impl_->key.get();
  const int kind = EVP_PKEY_get_base_id(key);
  const bool rsa = kind == EVP_PKEY_RSA;
  if (!rsa && kind != EVP_PKEY_EC) return std::unexpected(kStoreNotSupported);
  if (!is_hash_name_for(hash.size(), hash_algorithm)) return std::unexpected(kStoreInvalidParameter);
  // Pkcs1 goes with RSA keys and with no others: an RSA key with another padding is refused, and
  // so is an EC key with Pkcs1.
  if ((padding == StorePadding::Pkcs1) != rsa) return std::unexpected(kStoreInvalidParameter);
  // Bits are rounded up to whole bytes: a 256-bit curve gives 32 and a signature of 64 bytes, a
  // 521-bit curve gives 66 and 132. An RSA signature is as long as the modulus, 256 bytes for a
  // 2048-bit key.
  const std::size_t ec_width = (static_cast<std::size_t>(EVP_PKEY_get_bits(key)) + 7) / 8;
  const std::size_t size = rsa ? static_cast<std::size_t>(EVP_PKEY_get_size(key)) : 2 * ec_width;
  if (out.empty()) return size;
  if (out.size() < size) return std::unexpected(kStoreBufferTooSmall);

  PkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1) return std::unexpected(kStoreSignFailed);
  if (rsa) {
    // The string_view need not end in a null character, hence the copy. Setting the digest makes
    // OpenSSL put the hash into the DigestInfo structure that PKCS #1 v1.5 signatures contain;
    // without it the bare hash would be padded.
    const EVP_MD* md = EVP_get_digestbyname(std::string(hash_algorithm).c_str());
    if (md == nullptr || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1) {
      return std::unexpected(kStoreSignFailed);
    }
  }
  // The first call asks for the largest possible length, the second signs and stores the real one.
  // A DER-encoded ECDSA signature is often shorter than the maximum, so the buffer is cut before
  // raw_ecdsa decodes it.
  std::size_t length = 0;
  if (EVP_PKEY_sign(ctx.get(), nullptr, &length, hash.data(), hash.size()) != 1) {
    return std::unexpected(kStoreSignFailed);
  }
  std::vector<std::uint8_t> produced(length);
  if (EVP_PKEY_sign(ctx.get(), produced.data(), &length, hash.data(), hash.size()) != 1) {
    return std::unexpected(kStoreSignFailed);
  }
  produced.resize(length);
  if (!rsa) {
    auto raw = raw_ecdsa(produced, ec_width);
    if (!raw) return std::unexpected(kStoreSignFailed);
    produced = std::move(*raw);
  }
  // The earlier check used the calculated size; this one uses what was really produced, so the
  // copy stays within `out`.
  if (produced.size() > out.size()) return std::unexpected(kStoreBufferTooSmall);
  std::memcpy(out.data(), produced.data(), produced.size());
  return produced.size();
}

CertificateStore::CertificateStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CertificateStore::~CertificateStore() = default;

std::size_t CertificateStore::certificate_count() const noexcept {
  return impl_->identities.size();
}

// The index is not checked, unlike in acquire_key: it has to be below certificate_count(). The
// span points into the store and ends with it.
std::span<const std::uint8_t> CertificateStore::certificate(std::size_t index) const noexcept {
  return impl_->identities[index].certificate;
}

std::expected<std::unique_ptr<StoreKey>, StoreStatus> CertificateStore::acquire_key(std::size_t index) const {
  if (index >= impl_->identities.size()) return std::unexpected(kStoreInvalidParameter);
  const Pkey& key = impl_->identities[index].key;
  if (!key) return std::unexpected(kStoreNoKey);
  // Copying the Pkey adds an owner, so the StoreKey stays usable after the store is gone.
  return std::make_unique<StoreKey>(std::make_unique<StoreKey::Impl>(StoreKey::Impl{key}));
}

std::expected<std::unique_ptr<CertificateStore>, StoreStatus> open_personal_store(
    const CertificateStoreSettings& settings) {
  std::error_code ec;
  if (settings.folder.empty() || !std::filesystem::is_directory(settings.folder, ec)) {
    return std::unexpected(kStoreNotFound);
  }
  std::vector<std::filesystem::path> files;
  // A failed construction or increment sets `ec` and ends the loop, which the check below turns
  // into an error instead of a shortened list. The entry's own check reports to `kind_error`, so
  // one odd entry does not stop the listing.
  for (std::filesystem::directory_iterator it(settings.folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_error;
    if (it->is_regular_file(kind_error)) files.push_back(it->path());
  }
  if (ec) return std::unexpected(kStoreNotFound);
  // Directory order is unspecified; sorting gives the same indices each time an unchanged folder
  // is opened.
  std::sort(files.begin(), files.end());
  auto impl = std::make_unique<CertificateStore::Impl>();
  for (const auto& file : files) {
    const auto bytes = read_small_file(file);
    // Files that cannot be read or decoded are skipped without an error, so a store can open with
    // no identities at all.
    if (!bytes) continue;
    if (auto identity = read_identity(*bytes, settings.password)) impl->identities.push_back(std::move(*identity));
  }
  return std::make_unique<CertificateStore>(std::move(impl));
}

}  // namespace quirelet::platform
