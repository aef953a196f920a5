/*
 * Decides which cipher applies to a piece of document data and runs it for one object. A caller
 * gets the method from the dictionary's crypt filters, then passes it with the file key and the
 * object's numbers, from which a key for that object is derived where the method calls for one.
 * Encrypted AES data starts with its 16-byte vector, which decryption reads back from there.
 */
#include <algorithm>

#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/crypt/security_handler.hpp"

namespace quirelet::crypt {

CryptMethod crypt_method_for(const EncryptionDict& dict, const CryptSelector& selector) {
  // Crypt filters count only from version 4 on, so the selector is ignored here, even one that
  // names a filter.
  if (dict.v < 4) return CryptMethod::Rc4;
  std::string_view name;
  switch (selector.kind) {
    case CryptSelector::Kind::Strings: name = dict.str_f; break;
    case CryptSelector::Kind::Streams: name = dict.stm_f; break;
    case CryptSelector::Kind::EmbeddedFiles: name = dict.eff.empty() ? dict.stm_f : dict.eff; break;
    case CryptSelector::Kind::Named: name = selector.name; break;
  }
  // Identity is settled before the lookup, so an entry of that name in /CF has no effect.
  if (name.empty() || name == "Identity") return CryptMethod::None;
  const auto entry = std::find_if(dict.crypt_filters.begin(), dict.crypt_filters.end(),
                                  [name](const CryptFilterEntry& e) { return e.name == name; });
  // A filter missing from /CF leaves the data as they are rather than guessing a cipher.
  return entry == dict.crypt_filters.end() ? CryptMethod::None : entry->method;
}

bool encrypts_only_embedded_files(const EncryptionDict& dict) {
  if (dict.v < 4 || dict.eff.empty()) return false;
  if (crypt_method_for(dict, CryptSelector::strings()) != CryptMethod::None ||
      crypt_method_for(dict, CryptSelector::streams()) != CryptMethod::None ||
      crypt_method_for(dict, CryptSelector::embedded_files()) == CryptMethod::None)
    return false;
  const auto entry = std::find_if(dict.crypt_filters.begin(), dict.crypt_filters.end(),
                                  [&dict](const CryptFilterEntry& e) { return e.name == dict.eff; });
  // The entry is sure to exist: crypt_method_for gave embedded files a method other than None,
  // which it does only after finding this same name.
  return entry->on_embedded_file_open;
}

Bytes object_file_key(std::int64_t version, Bytes checked_key) {
  constexpr std::size_t kCryptFilterKeySize = 16;
  // A 5-byte key gets 11 zero bytes, and object_key then returns 16 bytes for it instead of 10.
  // Longer keys and other versions pass unchanged.
  if (version == 4 && checked_key.size() < kCryptFilterKeySize) checked_key.resize(kCryptFilterKeySize, 0);
  return checked_key;
}

Bytes object_key(ByteView file_key, CryptMethod method, std::uint32_t number, std::uint16_t generation) {
  // AES-256 uses the file key directly for every object.
  if (method == CryptMethod::AesV3) return Bytes(file_key.begin(), file_key.end());
  Bytes material(file_key.begin(), file_key.end());
  // Only the low three bytes of the number enter the key, lowest first: object 0x012345 adds 45 23
  // 01.
  for (int i = 0; i < 3; ++i) material.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  for (int i = 0; i < 2; ++i) material.push_back(static_cast<std::uint8_t>(generation >> (8 * i)));
  if (method == CryptMethod::AesV2) material.insert(material.end(), {'s', 'A', 'l', 'T'});
  const auto digest = md5(material);
  // A 5-byte file key gives a 10-byte object key; a 16-byte one would give 21 and is held to the
  // 16 bytes of the digest.
  const std::size_t size = std::min<std::size_t>(file_key.size() + 5, 16);
  return Bytes(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(size));
}

namespace {

// Deterministic saves need a deterministic vector; deriving it from key, object and plaintext
// keeps it unique per content without a random source.
std::array<std::uint8_t, 16> aes_iv(ByteView key, std::uint32_t number, std::uint16_t generation, ByteView plain) {
  Bytes material(key.begin(), key.end());
  // Under AES-256 all objects share one key, so the object number is what gives equal plaintexts
  // in different objects different vectors.
  for (int i = 0; i < 4; ++i) material.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  for (int i = 0; i < 2; ++i) material.push_back(static_cast<std::uint8_t>(generation >> (8 * i)));
  material.insert(material.end(), plain.begin(), plain.end());
  const auto digest = sha256(material);
  std::array<std::uint8_t, 16> iv{};
  std::copy_n(digest.begin(), 16, iv.begin());
  return iv;
}

}  // namespace

Bytes crypt_data(ByteView file_key, CryptMethod method, std::uint32_t number, std::uint16_t generation, ByteView data,
                 CryptDirection direction) {
  switch (method) {
    case CryptMethod::None: return Bytes(data.begin(), data.end());
    // RC4 is its own inverse, so the direction does not matter.
    case CryptMethod::Rc4: return rc4(object_key(file_key, method, number, generation), data);
    case CryptMethod::AesV2:
    case CryptMethod::AesV3: break;
  }
  const Bytes key = object_key(file_key, method, number, generation);
  if (direction == CryptDirection::Decrypt) {
    // Data too short to hold a vector decrypt to nothing, as do data that consist of the vector
    // alone.
    if (data.size() < 16) return {};
    return aes_cbc_decrypt(key, data.first(16), data.subspan(16), Padding::Pkcs7);
  }
  const auto iv = aes_iv(key, number, generation, data);
  Bytes out(iv.begin(), iv.end());
  // 20 bytes become 48: the vector and two padded blocks. Empty data still become 32.
  const Bytes body = aes_cbc_encrypt(key, iv, data, Padding::Pkcs7);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace quirelet::crypt
