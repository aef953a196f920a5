// Parsing X.509 certificates: strict about the parts a certificate cannot do without, lenient
// about extensions, which are skipped or given restrictive defaults when they do not read.
#include "quirelet/sign/certificate.hpp"

#include "oids.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::sign {
namespace {

std::unexpected<SignError> fail(std::string_view text) {
  return std::unexpected(SignError::malformed(text));
}

// The one element of an extension value, or none when it does not read as exactly one.
std::optional<DerElement> single_value(ByteView value) {
  // Trailing bytes after the first element count as a failure too, so an extension value that
  // holds two elements side by side reads as nothing.
  auto step = read_element(value, false, 0);
  if (!step || !step->second.empty()) return std::nullopt;
  return step->first;
}

// An unreadable child list becomes an empty one, so the extension readers' loops run zero times
// instead of failing the whole certificate.
std::vector<DerElement> children_or_none(const DerElement& e) {
  auto c = e.children();
  return c ? std::move(*c) : std::vector<DerElement>{};
}

// Each access description is a pair of method and location. Tag 0x86 is the URI form of a general
// name, so an OCSP entry that gives its location in another form is passed over. URLs are
// appended, so a bad entry costs just itself and the good ones around it stay.
void read_authority_info_access(ByteView value, Certificate& cert) {
  const auto outer = single_value(value);
  if (!outer) return;
  for (const DerElement& access : children_or_none(*outer)) {
    auto parts = access.children();
    if (!parts || parts->size() < 2) continue;
    auto method = (*parts)[0].oid_text();
    if (!method || *method != oid::kOcspAccess || (*parts)[1].tag != 0x86) continue;
    cert.ocsp_urls.push_back(base::utf8_lossy((*parts)[1].content));
  }
}

// The presence flag is set before the value is read, so an extension that does not read still
// counts as present, with is_ca left as it was.
void read_basic_constraints(ByteView value, Certificate& cert) {
  cert.has_basic_constraints = true;
  const auto outer = single_value(value);
  if (!outer) return;
  const auto parts = children_or_none(*outer);
  // The CA flag has to be the first child and a BOOLEAN. A single zero byte reads as false and
  // 0xFF as true. When the flag is left out, the first child may be the path length, whose tag
  // 0x02 gives false here.
  cert.is_ca = !parts.empty() && parts[0].tag == 0x01 && !(parts[0].content.size() == 1 && parts[0].content[0] == 0);
  cert.path_len_constraint.reset();
  for (const DerElement& part : parts) {
    if (part.tag != 0x02) continue;
    const ByteView c = part.content;
    // An empty, negative or overlong length becomes 0, the tightest limit, rather than no limit at
    // all. Nine bytes are let through because a large positive INTEGER carries a zero sign octet
    // before its eight value bytes.
    if (c.empty() || c.size() > 9 || c[0] >= 0x80) {
      cert.path_len_constraint = 0;
    } else {
      std::uint64_t v = 0;
      for (std::uint8_t b : c) v = (v << 8) | b;
      // Clamped so that a huge limit does not wrap to a small one: content 01 00 00 00 00 gives
      // 0x100000000, which is stored as 0xFFFFFFFF, where a bare cast would store 0.
      cert.path_len_constraint = static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFFu));
    }
    break;
  }
}

// BIT STRINGs number their bits from the most significant end, while key_usage keeps named bit n
// at 1 << n. For example 0x06 holds named bits 5 and 6 and comes out as 0x60.
std::uint16_t reverse_bits(std::uint8_t byte) {
  std::uint16_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (byte & (0x80 >> i)) out |= static_cast<std::uint16_t>(1u << i);
  }
  return out;
}

void read_key_usage(ByteView value, Certificate& cert) {
  // Zero rather than empty: a key usage extension that is present but does not read grants no
  // usage, which differs from a certificate without the extension.
  cert.key_usage = 0;
  const auto outer = single_value(value);
  if (!outer) return;
  const ByteView c = outer->content;
  std::uint16_t bits = 0;
  // Byte 0 of a BIT STRING counts its unused bits, so the flags start at byte 1. The second flag
  // byte lands in bits 8 to 15: content 07 00 80 gives 0x0100, named bit 8.
  if (c.size() >= 2) bits = reverse_bits(c[1]);
  if (c.size() >= 3) bits |= static_cast<std::uint16_t>(reverse_bits(c[2]) << 8);
  cert.key_usage = bits;
}

void read_authority_key_id(ByteView value, Certificate& cert) {
  const auto outer = single_value(value);
  if (!outer) return;
  auto parts = outer->children();
  // From here on the extension replaces what was known: if it has no key identifier field, or its
  // fields do not read, the result is empty. The first field tagged 0x80 is taken, and the issuer
  // and serial alternatives are ignored.
  cert.authority_key_id.reset();
  if (!parts) return;
  for (const DerElement& part : *parts) {
    if (part.tag == 0x80) {
      cert.authority_key_id = Bytes(part.content.begin(), part.content.end());
      return;
    }
  }
}

void read_ext_key_usage(ByteView value, Certificate& cert) {
  auto outer = read_single_element(value, false);
  if (!outer) return;
  auto parts = outer->children();
  if (!parts) {
    cert.extended_key_usage.reset();
    return;
  }
  cert.extended_key_usage = oid_texts(*parts);
}

// The URLs sit under two nested 0xA0 tags, the distribution point name and, inside it, the full
// name. A name given relative to the CRL issuer has another tag and is skipped.
void read_crl_distribution_points(ByteView value, Certificate& cert) {
  const auto outer = single_value(value);
  if (!outer) return;
  for (const DerElement& point : children_or_none(*outer)) {
    auto fields = point.children();
    if (!fields) continue;
    for (const DerElement& field : *fields) {
      if (field.tag != 0xA0) continue;
      const auto name = single_value(field.content);
      if (!name || name->tag != 0xA0) continue;
      ByteView rest = name->content;
      // The general names lie directly side by side in the content, so they are read one after
      // another. A name that does not read ends this list, but the URLs found before it are kept.
      while (!rest.empty()) {
        auto step = read_element(rest, false, 0);
        if (!step) break;
        if (step->first.tag == 0x86) cert.crl_urls.push_back(base::utf8_lossy(step->first.content));
        rest = step->second;
      }
    }
  }
}

// Broken structure of the list or of an entry is an error that rejects the certificate, while an
// entry whose identifier or value does not read is merely skipped.
Result<void> read_extensions(const DerElement& wrapper, Certificate& cert) {
  auto list = read_single_element(wrapper.content, false);
  if (!list) return std::unexpected(list.error());
  auto extensions = list->children();
  if (!extensions) return std::unexpected(extensions.error());
  for (const DerElement& extension : *extensions) {
    auto parts = extension.children();
    if (!parts) return std::unexpected(parts.error());
    if (parts->empty()) continue;
    auto id = parts->front().oid_text();
    // The value is taken from the back because an optional critical flag may stand between it and
    // the identifier, giving two or three children.
    if (!id || parts->back().tag != 0x04) continue;
    const ByteView value = parts->back().content;
    if (*id == oid::kAuthorityInfoAccess)
      read_authority_info_access(value, cert);
    else if (*id == oid::kBasicConstraints)
      read_basic_constraints(value, cert);
    else if (*id == oid::kKeyUsage)
      read_key_usage(value, cert);
    else if (*id == oid::kSubjectKeyIdentifier) {
      // The extension value wraps a second OCTET STRING. Just the inner content is kept, which is
      // the form a CMS signer identifier is compared with.
      if (const auto e = single_value(value)) cert.subject_key_id = Bytes(e->content.begin(), e->content.end());
    } else if (*id == oid::kAuthorityKeyIdentifier)
      read_authority_key_id(value, cert);
    else if (*id == oid::kExtKeyUsage)
      read_ext_key_usage(value, cert);
    else if (*id == oid::kCrlDistributionPoints)
      read_crl_distribution_points(value, cert);
  }
  return {};
}

}  // namespace

Result<Certificate> parse_certificate(ByteView der) {
  auto outer = read_single_element(der, false);
  if (!outer) return std::unexpected(outer.error());
  auto tagged = outer->expect_tag(0x30, "Certificate");
  if (!tagged) return std::unexpected(tagged.error());
  auto top = outer->children();
  if (!top) return std::unexpected(top.error());
  if (top->size() != 3) return fail("Certificate");
  auto tbs = (*top)[0].children();
  if (!tbs) return std::unexpected(tbs.error());

  Certificate cert;
  // Index of the next field. With a version present the serial is at 1, the issuer at 3, the
  // validity at 4, the subject at 5 and the key at 6; without one each is one lower. Each read is
  // preceded by a bounds check, since the list may end anywhere.
  std::size_t at = 0;
  const auto& fields = *tbs;
  if (!fields.empty() && fields[0].tag == 0xA0) {
    auto inner = read_single_element(fields[0].content, false);
    auto version = inner ? inner->small_uint() : Result<std::uint64_t>(std::unexpected(inner.error()));
    // The encoded number is one less than the version's name, so 2 means v3. A version field that
    // is present but unreadable is taken as v3.
    cert.version = version ? *version : 2;
    ++at;
  }
  if (at >= fields.size()) return fail("serial");
  auto serial = fields[at].expect_tag(0x02, "serial");
  if (!serial) return std::unexpected(serial.error());
  cert.serial.assign(serial->content.begin(), serial->content.end());
  at += 2;  // the inner signature algorithm is not looked at
  if (at >= fields.size()) return fail("issuer");
  auto issuer = DistinguishedName::parse(fields[at]);
  if (!issuer) return std::unexpected(issuer.error());
  cert.issuer = std::move(*issuer);
  ++at;
  if (at >= fields.size()) return fail("validity");
  // Only the number of dates is checked here; they are decoded at the end, so a bad date is
  // reported after a bad subject, key or extension.
  auto validity = fields[at].children();
  if (!validity) return std::unexpected(validity.error());
  if (validity->size() != 2) return fail("validity");
  ++at;
  if (at >= fields.size()) return fail("subject");
  auto subject = DistinguishedName::parse(fields[at]);
  if (!subject) return std::unexpected(subject.error());
  cert.subject = std::move(*subject);
  ++at;
  if (at >= fields.size()) return fail("public key");
  auto key = parse_public_key_info(fields[at]);
  if (!key) return std::unexpected(key.error());
  cert.public_key = std::move(*key);
  // Optional unique identifiers may come between the key and the extensions; anything not tagged
  // 0xA3 is passed over.
  for (++at; at < fields.size(); ++at) {
    if (fields[at].tag != 0xA3) continue;
    if (auto ok = read_extensions(fields[at], cert); !ok) return std::unexpected(ok.error());
  }

  cert.der.assign(der.begin(), der.end());
  // The signature covers the exact bytes with tag and length, so the original encoding is kept
  // instead of being rebuilt. The algorithm is also kept as a complete element, the form
  // verify_signed_object reads.
  cert.tbs_der.assign((*top)[0].encoding.begin(), (*top)[0].encoding.end());
  cert.signature_algorithm.assign((*top)[1].encoding.begin(), (*top)[1].encoding.end());
  auto bits = (*top)[2].bit_string_bytes();
  if (!bits) return std::unexpected(bits.error());
  cert.signature_value.assign(bits->begin(), bits->end());
  auto not_before = (*validity)[0].time();
  if (!not_before) return std::unexpected(not_before.error());
  auto not_after = (*validity)[1].time();
  if (!not_after) return std::unexpected(not_after.error());
  cert.not_before = *not_before;
  cert.not_after = *not_after;
  return cert;
}

}  // namespace quirelet::sign
