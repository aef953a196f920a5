// Distinguished names and the short texts certificates, keys and times are shown by.
#include <array>

#include "names_detail.hpp"
#include "oids.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/sign/certificate.hpp"

namespace quirelet::sign {

// The pointer leads into the name and is valid as long as that name is unchanged. A present but
// empty value gives a pointer to an empty string, not null.
const std::string* detail::first_attribute(const DistinguishedName& name, std::string_view oid_text) {
  for (const auto& [id, value] : name.attributes) {
    if (id == oid_text) return &value;
  }
  return nullptr;
}

namespace {
using detail::first_attribute;

std::string_view attribute_key(std::string_view oid_text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kKeys{{
      {"2.5.4.3", "CN"},
      {"2.5.4.6", "C"},
      {"2.5.4.7", "L"},
      {"2.5.4.8", "ST"},
      {"2.5.4.10", "O"},
      {"2.5.4.11", "OU"},
      {"1.2.840.113549.1.9.1", "E"},
  }};
  for (const auto& [id, key] : kKeys) {
    if (id == oid_text) return key;
  }
  return oid_text;
}

std::string trim_white_space(std::string_view text) {
  return std::string(base::trim_unicode_white_space(text));
}

}  // namespace

// A name is a sequence of sets, each holding pairs of type and value. The pairs are flattened into
// one list in encoded order, so the grouping into sets survives only in the stored DER.
Result<DistinguishedName> DistinguishedName::parse(const DerElement& element) {
  auto tagged = element.expect_tag(0x30, "Name");
  if (!tagged) return std::unexpected(tagged.error());
  auto rdns = element.children();
  if (!rdns) return std::unexpected(rdns.error());
  DistinguishedName name;
  for (const DerElement& rdn : *rdns) {
    auto members = rdn.children();
    if (!members) return std::unexpected(members.error());
    for (const DerElement& member : *members) {
      auto parts = member.children();
      if (!parts) return std::unexpected(parts.error());
      // An entry without exactly two parts is skipped, whereas an unreadable type fails the whole
      // name.
      if (parts->size() != 2) continue;
      auto type = (*parts)[0].oid_text();
      if (!type) return std::unexpected(type.error());
      // A value that cannot be read as text keeps its place with an empty string.
      name.attributes.emplace_back(std::move(*type), (*parts)[1].text_value().value_or(std::string()));
    }
  }
  // The exact encoding is kept because names are matched by their bytes, as in the OCSP code when
  // it looks for an issuer or a responder.
  name.der.assign(element.encoding.begin(), element.encoding.end());
  return name;
}

// Attributes appear in stored order, for example "C=DE, CN=Test". A name without attributes gives
// an empty string.
std::string DistinguishedName::format() const {
  std::string out;
  for (const auto& [id, value] : attributes) {
    if (!out.empty()) out += ", ";
    out += attribute_key(id);
    out += '=';
    out += value;
  }
  return out;
}

// Prefers the common name, then the organization, and falls back to the whole subject when neither
// attribute is present.
std::string Certificate::display_name() const {
  if (const auto* cn = first_attribute(subject, oid::kCommonName)) return *cn;
  if (const auto* o = first_attribute(subject, oid::kOrganizationName)) return *o;
  return subject.format();
}

std::string KeyAlgorithm::display_name() const {
  switch (value.index()) {
    // The modulus is counted in bytes, so 256 bytes are shown as "RSA 2048-bit". The cases follow
    // the order of the variant's alternatives.
    case 0: return "RSA " + std::to_string(std::get<KeyAlgorithm::Rsa>(value).modulus.size() * 8) + "-bit";
    case 1: return "ECDSA P-256";
    case 2: return "ECDSA P-384";
    case 3: return "ECDSA P-521";
    case 4: return "ECDSA brainpoolP256r1";
    case 5: return "ECDSA brainpoolP384r1";
    case 6: return "ECDSA brainpoolP512r1";
    case 7: return "Ed25519";
    default: return "unsupported (" + std::get<KeyAlgorithm::Unsupported>(value).description + ")";
  }
}

DistinguishedName build_subject_name(std::string_view common_name, std::string_view organizational_unit,
                                     std::string_view organization, std::string_view email, std::string_view country) {
  std::string c = trim_white_space(country);
  // Raises ASCII letters only and does not depend on the locale, so "de" becomes "DE".
  for (char& ch : c) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  struct Entry {
    std::string_view id;
    std::string value;
    std::uint8_t tag;
  };
  // This is also the order in the encoded name. The tags are PrintableString (0x13) for the
  // country, UTF8String (0x0C) for the names and IA5String (0x16) for the mail address. A country
  // that is not two bytes after trimming becomes empty and is dropped below.
  const Entry entries[] = {
      {oid::kCountryName, c.size() == 2 ? c : std::string(), 0x13},
      {oid::kOrganizationName, trim_white_space(organization), 0x0C},
      {oid::kOrganizationalUnitName, trim_white_space(organizational_unit), 0x0C},
      {oid::kCommonName, trim_white_space(common_name), 0x0C},
      {oid::kEmailAddress, trim_white_space(email), 0x16},
  };
  DistinguishedName name;
  std::vector<Bytes> rdns;
  for (const Entry& e : entries) {
    if (e.value.empty()) continue;
    const ByteView text = base::byte_view(e.value);
    // Each attribute gets a set of its own. The list and the DER are filled together, so the name
    // carries both forms, as a parsed one does.
    rdns.push_back(der_set_of({der_sequence({der_oid(e.id), der_element(e.tag, text)})}));
    name.attributes.emplace_back(std::string(e.id), e.value);
  }
  name.der = der_sequence(rdns);
  return name;
}

}  // namespace quirelet::sign
