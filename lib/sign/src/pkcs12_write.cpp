// Writing a digital ID as a password-protected PKCS #12 file: certificates in an encryptedData
// content, the key in a shrouded key bag, both under PBES2 (PBKDF2-HMAC-SHA-256, AES-256-CBC),
// and an HMAC-SHA-256 MAC over the authenticated safe. Every salt and IV is fresh.
#include "primitives.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/sign/pkcs12.hpp"

namespace quirelet::sign {
namespace {

// The same count appears twice: kIterations drives the derivations, while kIterationBytes is its
// big-endian form written into the file (0x0800 = 2048). Change both together, or a reader derives
// other keys than the ones used here.
constexpr std::uint32_t kIterations = 2048;
constexpr std::uint8_t kIterationBytes[] = {0x08, 0x00};

constexpr std::string_view kData = "1.2.840.113549.1.7.1";
constexpr std::string_view kEncryptedData = "1.2.840.113549.1.7.6";

// Encodes a BMPString from the password form, which ends in a two-byte terminator. "Al" gives six
// bytes, of which the first four are kept.
Bytes bmp_string(std::string_view text) {
  const SecretBytes units = bmp_password(text);
  return der_element(0x1E, ByteView(units).first(units.size() - 2));  // no terminator here
}

Bytes attribute(std::string_view type, const Bytes& value) {
  return der_sequence({der_oid(type), der_set_of({value})});
}

Bytes content_info(std::string_view type, const Bytes& content) {
  return der_sequence({der_oid(type), der_element(0xA0, content)});
}

}  // namespace

// The attributes must already be a complete encoded SET, because they are appended as they stand.
// With nullopt the field is left out altogether rather than written as an empty set.
Bytes encode_cert_bag(std::optional<ByteView> attributes, ByteView certificate) {
  const Bytes cert_bag =
      der_sequence({der_oid("1.2.840.113549.1.9.22.1"), der_element(0xA0, der_element(0x04, certificate))});
  std::vector<Bytes> fields{der_oid("1.2.840.113549.1.12.10.1.3"), der_element(0xA0, cert_bag)};
  if (attributes) fields.emplace_back(attributes->begin(), attributes->end());
  return der_sequence(fields);
}

// Returns a SEQUENCE of algorithm identifier and ciphertext OCTET STRING. Salt, IV and iteration
// count travel inside the identifier, so the password is all a reader has to supply.
Result<Bytes> pbes2_encrypt(std::string_view password, ByteView plaintext) {
  auto salt = random_16_bytes();
  if (!salt) return std::unexpected(salt.error());
  auto iv = random_16_bytes();
  if (!iv) return std::unexpected(iv.error());
  // PBES2 takes the password bytes as passed in, whereas the MAC key in write_digital_id comes
  // from the bmp_password form. Mixing them up yields a file that other readers cannot open.
  const ByteView password_bytes = base::byte_view(password);
  auto key = detail::pbkdf2(DigestAlgorithm::Sha256, password_bytes, *salt, kIterations, 32);
  if (!key) return std::unexpected(SignError::crypto("PBKDF2 failed"));
  // PKCS #7 padding: 1 to 16 bytes, a whole block when the length is already a multiple.
  SecretBytes padded(plaintext.begin(), plaintext.end());
  // 20 bytes of plaintext get 12 bytes of value 12, and 32 bytes get 16 of value 16, so the last
  // byte tells how many to strip. cbc_raw refuses a partial block.
  const std::size_t pad = 16 - plaintext.size() % 16;
  padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
  auto ciphertext = detail::cbc_raw(detail::CbcCipher::Aes256, 0, *key, *iv, padded, true);
  if (!ciphertext) return std::unexpected(SignError::crypto("AES encryption failed"));
  // The PRF is named explicitly because PBKDF2 parameters without one mean HMAC-SHA-1, and a
  // reader would then derive a different key.
  const Bytes kdf =
      der_sequence({der_oid("1.2.840.113549.1.5.12"),
                    der_sequence({der_element(0x04, *salt), der_unsigned_integer(kIterationBytes),
                                  der_algorithm_identifier("1.2.840.113549.2.9", ByteView(der_null()))})});
  const Bytes scheme = der_sequence({der_oid("2.16.840.1.101.3.4.1.42"), der_element(0x04, *iv)});
  const Bytes algorithm = der_sequence({der_oid("1.2.840.113549.1.5.13"), der_sequence({kdf, scheme})});
  return der_sequence({algorithm, der_element(0x04, *ciphertext)});
}

Result<Bytes> write_digital_id(const DigitalId& id, std::string_view password) {
  // A key held by a certificate store has no encoding to export; its file could not be read back.
  if (id.key.encoding.empty()) {
    return std::unexpected(SignError::unsupported("exporting a key the certificate store holds"));
  }
  // The SHA-1 digest of the certificate is a matching label. The same attribute set goes into the
  // certificate bag and the key bag, which is how a reader pairs the two.
  std::vector<Bytes> attributes{
      attribute("1.2.840.113549.1.9.21", der_element(0x04, compute_digest(DigestAlgorithm::Sha1, id.certificate.der)))};
  if (id.name) attributes.push_back(attribute("1.2.840.113549.1.9.20", bmp_string(*id.name)));
  const Bytes attribute_set = der_set_of(attributes);

  // The chain certificates carry no attributes, so the label leads to the owner's certificate
  // alone.
  std::vector<Bytes> cert_bags{encode_cert_bag(ByteView(attribute_set), id.certificate.der)};
  for (const Certificate& certificate : id.chain) cert_bags.push_back(encode_cert_bag(std::nullopt, certificate.der));
  auto encrypted_certs = pbes2_encrypt(password, der_sequence(cert_bags));
  if (!encrypted_certs) return std::unexpected(encrypted_certs.error());
  // The result is taken apart because EncryptedContentInfo wants the algorithm and the bare
  // ciphertext as separate fields. Both are views, so encrypted_certs must outlive their use.
  auto parts = read_single_element(*encrypted_certs, false)->children();
  const ByteView algorithm = (*parts)[0].encoding;
  const ByteView ciphertext = (*parts)[1].content;
  // Tag 0x80 is an implicit [0] that replaces the OCTET STRING tag, hence the ciphertext's content
  // and not its full encoding.
  const Bytes encrypted_content_info =
      der_sequence({der_oid(kData), Bytes(algorithm.begin(), algorithm.end()), der_element(0x80, ciphertext)});
  const std::uint8_t zero[] = {0};
  const Bytes certificates =
      content_info(kEncryptedData, der_sequence({der_unsigned_integer(ByteView(zero)), encrypted_content_info}));

  // Here the pbes2_encrypt output is used whole, since a shrouded key bag holds exactly that
  // structure.
  auto shrouded = pbes2_encrypt(password, id.key.encoding);
  if (!shrouded) return std::unexpected(shrouded.error());
  const Bytes key_bag =
      der_sequence({der_oid("1.2.840.113549.1.12.10.1.2"), der_element(0xA0, *shrouded), attribute_set});
  const Bytes key = content_info(kData, der_element(0x04, der_sequence({key_bag})));

  const Bytes auth_safe = der_sequence({certificates, key});
  auto mac_salt = random_16_bytes();
  if (!mac_salt) return std::unexpected(mac_salt.error());
  // Purpose 3 selects MAC key material in the PKCS #12 derivation; 1 and 2 stand for encryption
  // key and IV.
  const SecretBytes mac_key =
      pkcs12_kdf(DigestAlgorithm::Sha256, bmp_password(password), *mac_salt, 3, kIterations, 32);
  // The MAC covers the bytes of auth_safe without the OCTET STRING header that is wrapped around
  // them below. Any change to auth_safe has to come before this step.
  const Bytes mac = compute_pkcs12_mac(DigestAlgorithm::Sha256, mac_key, auth_safe);
  const Bytes mac_data = der_sequence(
      {der_sequence({der_algorithm_identifier("2.16.840.1.101.3.4.2.1", std::nullopt), der_element(0x04, mac)}),
       der_element(0x04, *mac_salt), der_unsigned_integer(kIterationBytes)});
  const std::uint8_t three[] = {3};
  return der_sequence(
      {der_unsigned_integer(ByteView(three)), content_info(kData, der_element(0x04, auth_safe)), mac_data});
}

}  // namespace quirelet::sign
