#pragma once
// Identities of the user's personal certificate store: listed as digital IDs, named by a stable
// identifier, found again by it, and used to sign through the store's key provider. Every
// listing and search opens the store anew, so identities added or removed show up at once.
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/platform/certificate_store.hpp"
#include "quirelet/sign/pkcs12.hpp"

namespace quirelet::sign {

// One identity of the store: a digital ID whose certificate names it and whose key the store
// keeps, signing through the store's key provider.
struct WindowsStoreIdentity : DigitalId {};

// The identities whose certificate parses and whose private key the store hands out silently
// and fits the certificate (RSA, P-256 or P-384), in store order.
[[nodiscard]] Result<std::vector<WindowsStoreIdentity>> list_windows_store_ids(
    const platform::CertificateStoreSettings& store);

// "windows:" and the SHA-256 of the certificate's DER as 64 lowercase hexadecimal digits.
[[nodiscard]] std::string windows_store_id(const Certificate& certificate);

// The first identity whose identifier equals `identifier`, or else whose subject's first common
// name equals it (a leading "windows:" ignored for that comparison).
[[nodiscard]] Result<DigitalId> find_windows_store_id(const platform::CertificateStoreSettings& store,
                                                      std::string_view identifier);

// Signs `data` hashed with `digest`: PKCS #1 v1.5 bytes for RSA, a DER ECDSA-Sig-Value for
// P-256 and P-384.
[[nodiscard]] Result<Bytes> sign_with_windows_store(const StoreSigner& signer, DigestAlgorithm digest, ByteView data);

}  // namespace quirelet::sign
