// Reading a PKCS #12 PFX: the MAC check, the authenticated safe and its bags. Elements are
// addressed by position; unknown or misshapen optional parts are passed over.
#include "quirelet/sign/pkcs12.hpp"

namespace quirelet::sign {
namespace {

// Used at two levels: as the type the outer authSafe must have, and as the type of an unencrypted
// ContentInfo inside it.
constexpr std::string_view kData = "1.2.840.113549.1.7.1";
constexpr std::string_view kEncryptedData = "1.2.840.113549.1.7.6";
constexpr std::string_view kKeyBag = "1.2.840.113549.1.12.10.1.1";
constexpr std::string_view kShroudedKeyBag = "1.2.840.113549.1.12.10.1.2";
constexpr std::string_view kCertBag = "1.2.840.113549.1.12.10.1.3";
constexpr std::string_view kX509Certificate = "1.2.840.113549.1.9.22.1";
constexpr std::string_view kFriendlyName = "1.2.840.113549.1.9.20";
constexpr std::string_view kLocalKeyId = "1.2.840.113549.1.9.21";

std::unexpected<SignError> fail(const char* text) {
  return std::unexpected(pkcs12_error(text));
}
std::unexpected<SignError> fail(std::string text) {
  return std::unexpected(pkcs12_error(std::move(text)));
}
std::unexpected<SignError> pass(const SignError& error) {
  return std::unexpected(error);
}

// The single element inside a wrapper such as [0], read in the wrapper's own mode.
std::optional<DerElement> inner_element(const DerElement& wrapper) {
  auto inner = read_single_element(wrapper.content, wrapper.ber);
  if (!inner) return std::nullopt;
  return *inner;
}

struct BagAttributes {
  std::optional<Bytes> local_key_id;
  std::optional<std::string> friendly_name;
};

Result<BagAttributes> read_attributes(const DerElement& set) {
  BagAttributes out;
  auto attributes = set.children();
  if (!attributes) return pass(attributes.error());
  for (const DerElement& attribute : *attributes) {
    auto parts = attribute.children();
    if (!parts) return pass(parts.error());
    if (parts->empty()) continue;
    auto type = parts->front().oid_text();
    if (!type || parts->size() < 2) continue;
    auto values = (*parts)[1].children();
    if (!values || values->empty()) continue;
    const DerElement& value = values->front();
    if (*type == kLocalKeyId) {
      auto bytes = value.octet_string_bytes("local key id");
      out.local_key_id = bytes ? std::optional<Bytes>(bytes->to_vector()) : std::nullopt;
    } else if (*type == kFriendlyName) {
      out.friendly_name = value.text_value();
    }
  }
  return out;
}

// The certificate DER of a CertBag, or none when the bag is not an X.509 one of the usual shape.
std::optional<Bytes> cert_bag_value(const std::vector<DerElement>& cert_bag) {
  if (cert_bag.size() < 2) return std::nullopt;
  auto id = cert_bag.front().oid_text();
  if (!id || *id != kX509Certificate) return std::nullopt;
  auto value = inner_element(cert_bag[1]);
  if (!value) return std::nullopt;
  auto bytes = value->octet_string_bytes("certificate");
  if (!bytes) return std::nullopt;
  return bytes->to_vector();
}

Result<void> check_mac(const DerElement& mac_data, ByteView auth_safe, std::string_view password,
                       std::uint32_t max_iterations) {
  auto fields = mac_data.children();
  if (!fields) return pass(fields.error());
  if (fields->empty()) return fail("MacData");
  auto digest_info = fields->front().children();
  if (!digest_info) return pass(digest_info.error());
  if (digest_info->empty()) return fail("MAC algorithm");
  auto algorithm = digest_info->front().children();
  if (!algorithm) return pass(algorithm.error());
  if (algorithm->empty()) return fail("MAC algorithm");
  auto oid = algorithm->front().oid_text();
  if (!oid) return pass(oid.error());
  const auto digest = DigestAlgorithm::from_oid(*oid);
  if (!digest ||
      (*digest != DigestAlgorithm::Sha1 && *digest != DigestAlgorithm::Sha224 && *digest != DigestAlgorithm::Sha256 &&
       *digest != DigestAlgorithm::Sha384 && *digest != DigestAlgorithm::Sha512)) {
    return std::unexpected(SignError::unsupported("MAC digest " + *oid));
  }
  if (digest_info->size() < 2) return fail("MAC");
  auto expected = (*digest_info)[1].octet_string_bytes("MAC");
  if (!expected) return pass(expected.error());
  if (fields->size() < 2) return fail("MAC salt");
  auto salt = (*fields)[1].octet_string_bytes("MAC salt");
  if (!salt) return pass(salt.error());
  std::uint32_t iterations = 1;
  if (fields->size() > 2) {
    auto count = (*fields)[2].small_uint();
    if (!count) return pass(count.error());
    iterations = static_cast<std::uint32_t>(*count);
    if (iterations > max_iterations) {
      return std::unexpected(SignError::unsupported("PKCS #12 iteration count " + std::to_string(iterations)));
    }
  }
  const SecretBytes key =
      pkcs12_kdf(*digest, bmp_password(password), salt->view(), 3, iterations, digest->output_len());
  const Bytes mac = compute_pkcs12_mac(*digest, key, auth_safe);
  const ByteView want = expected->view();
  if (mac.size() != want.size() || !std::equal(mac.begin(), mac.end(), want.begin())) {
    return std::unexpected(SignError::wrong_password());
  }
  return {};
}

Result<SecretBytes> encrypted_content(const DerElement& encrypted_data, std::string_view password,
                                      std::uint32_t max_iterations) {
  auto fields = encrypted_data.children();
  if (!fields) return pass(fields.error());
  if (fields->size() < 2) return fail("EncryptedContentInfo");
  auto info = (*fields)[1].children();
  if (!info) return pass(info.error());
  if (info->size() < 2) return fail("content encryption algorithm");
  if (info->size() == 2) return fail("encryptedContent");
  const DerElement& content = (*info)[2];
  Bytes ciphertext;
  if (content.tag == 0x80) {
    ciphertext.assign(content.content.begin(), content.content.end());
  } else if (content.tag == 0xA0) {
    auto segments = content.children();
    if (!segments) return pass(segments.error());
    for (const DerElement& segment : *segments) {
      auto bytes = segment.octet_string_bytes("encryptedContent");
      if (!bytes) return pass(bytes.error());
      const ByteView v = bytes->view();
      ciphertext.insert(ciphertext.end(), v.begin(), v.end());
    }
  } else {
    return fail("encryptedContent");
  }
  return decrypt_pkcs12_content((*info)[1], password, ciphertext, max_iterations);
}

Result<void> read_content_info(const DerElement& content_info, std::string_view password, std::vector<Pkcs12Bag>& bags,
                               std::uint32_t max_iterations) {
  auto fields = content_info.children();
  if (!fields) return pass(fields.error());
  if (fields->empty()) return fail("ContentInfo");
  auto type = fields->front().oid_text();
  if (!type) return pass(type.error());
  if (fields->size() < 2) return fail("ContentInfo content");
  const DerElement& wrapper = (*fields)[1];
  auto inner = read_single_element(wrapper.content, wrapper.ber);
  if (!inner) return pass(inner.error());
  if (*type == kData) {
    auto octets = inner->octet_string_bytes("SafeContents");
    if (!octets) return pass(octets.error());
    return parse_safe_contents(octets->view(), password, bags, max_iterations);
  }
  if (*type == kEncryptedData) {
    auto plain = encrypted_content(*inner, password, max_iterations);
    if (!plain) return pass(plain.error());
    return parse_safe_contents(*plain, password, bags, max_iterations);
  }
  return {};
}

}  // namespace

Result<void> parse_safe_contents(ByteView safe_contents, std::string_view password, std::vector<Pkcs12Bag>& bags,
                                 std::uint32_t max_iterations) {
  auto contents = read_single_element(safe_contents, true);
  if (!contents) return pass(contents.error());
  auto safe_bags = contents->children();
  if (!safe_bags) return pass(safe_bags.error());
  for (const DerElement& safe_bag : *safe_bags) {
    auto fields = safe_bag.children();
    if (!fields) return pass(fields.error());
    if (fields->empty()) continue;
    auto bag_id = fields->front().oid_text();
    if (!bag_id || fields->size() < 2 || (*fields)[1].tag != 0xA0) continue;
    auto value = inner_element((*fields)[1]);
    if (!value) continue;
    BagAttributes attributes;
    if (fields->size() > 2) {
      auto read = read_attributes((*fields)[2]);
      if (!read) return pass(read.error());
      attributes = std::move(*read);
    }
    Pkcs12Bag bag;
    if (*bag_id == kKeyBag) {
      bag.kind = BagKind::Key;
      bag.data.assign(value->encoding.begin(), value->encoding.end());
    } else if (*bag_id == kShroudedKeyBag) {
      auto parts = value->children();
      if (!parts) return pass(parts.error());
      if (parts->size() != 2) return fail("EncryptedPrivateKeyInfo");
      auto encrypted = (*parts)[1].octet_string_bytes("encrypted private key");
      if (!encrypted) return pass(encrypted.error());
      auto plain = decrypt_pkcs12_content(parts->front(), password, encrypted->view(), max_iterations);
      if (!plain) return pass(plain.error());
      bag.kind = BagKind::Key;
      bag.data = std::move(*plain);
    } else if (*bag_id == kCertBag) {
      auto parts = value->children();
      if (!parts) return pass(parts.error());
      auto der = cert_bag_value(*parts);
      if (!der) continue;
      bag.kind = BagKind::Cert;
      bag.data.assign(der->begin(), der->end());
    } else {
      continue;
    }
    bag.local_key_id = std::move(attributes.local_key_id);
    bag.friendly_name = std::move(attributes.friendly_name);
    bags.push_back(std::move(bag));
  }
  return {};
}

Result<std::vector<Pkcs12Bag>> read_pkcs12_bags(ByteView pfx_bytes, std::string_view password,
                                                std::uint32_t max_iterations) {
  auto pfx = read_single_element(pfx_bytes, true);
  if (!pfx) {
    if (!pfx.error().is<SignError::Malformed>()) return pass(pfx.error());
    return fail("not a PKCS #12 file: " + std::string(pfx.error().text()));
  }
  auto fields = pfx->children();
  if (!fields) return pass(fields.error());
  if (fields->size() < 2) return fail("authSafe");
  auto auth_safe = (*fields)[1].children();
  if (!auth_safe) return pass(auth_safe.error());
  if (auth_safe->empty()) return std::unexpected(SignError::unsupported("public-key protected PKCS #12 files"));
  auto type = auth_safe->front().oid_text();
  if (!type) return pass(type.error());
  if (*type != kData) return std::unexpected(SignError::unsupported("public-key protected PKCS #12 files"));
  if (auth_safe->size() < 2) return fail("authSafe content");
  const DerElement& wrapper = (*auth_safe)[1];
  auto inner = read_single_element(wrapper.content, wrapper.ber);
  if (!inner) return pass(inner.error());
  auto octets = inner->octet_string_bytes("authSafe");
  if (!octets) return pass(octets.error());
  if (fields->size() > 2) {
    auto mac = check_mac((*fields)[2], octets->view(), password, max_iterations);
    if (!mac) return pass(mac.error());
  }
  auto safe = read_single_element(octets->view(), true);
  if (!safe) return pass(safe.error());
  auto content_infos = safe->children();
  if (!content_infos) return pass(content_infos.error());
  std::vector<Pkcs12Bag> bags;
  for (const DerElement& content_info : *content_infos) {
    auto read = read_content_info(content_info, password, bags, max_iterations);
    if (!read) return pass(read.error());
  }
  return bags;
}

}  // namespace quirelet::sign
