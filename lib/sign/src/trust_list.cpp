// Trusted certificates in and out of text. Reading is forgiving about layout (CR LF, indented
// markers, any line length, missing padding) but exact about the CERTIFICATE label.
#include "quirelet/sign/trust_list.hpp"

#include "base64.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::sign {
namespace {

std::string_view trim(std::string_view line) {
  return base::trim_unicode_white_space(line);
}

// Works in two passes: the first drops white space and padding and refuses any other foreign
// character, so the second can look up each symbol without checking again. Four symbols of 6 bits
// then make three bytes.
Result<Bytes> decode_block(std::string_view body) {
  std::string symbols;
  for (char c : body) {
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '=') continue;
    if (detail::base64_value(static_cast<unsigned char>(c)) < 0)
      return std::unexpected(SignError::malformed("PEM base64"));
    symbols += c;
  }
  Bytes out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : symbols) {
    bits = (bits << 6) | static_cast<std::uint32_t>(detail::base64_value(static_cast<unsigned char>(c)));
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(bits >> 16));
      out.push_back(static_cast<std::uint8_t>(bits >> 8));
      out.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // Padding was dropped, so the number of leftover symbols tells how many bytes remain. Three hold
  // 18 bits, giving two bytes and 2 spare bits: "TWE" decodes to "Ma". Two hold 12 bits, giving
  // one byte and 4 spare bits: "TQ" decodes to "M".
  if (count == 3) {
    out.push_back(static_cast<std::uint8_t>(bits >> 10));
    out.push_back(static_cast<std::uint8_t>(bits >> 2));
  } else if (count == 2) {
    out.push_back(static_cast<std::uint8_t>(bits >> 4));
  }
  return out;
}

}  // namespace

// Returns at least one certificate or an error. A single bad block fails the whole input, so a
// caller never gets a partial list.
Result<std::vector<Certificate>> read_certificates(ByteView input) {
  // 0x30 is the DER tag of a SEQUENCE, which every certificate starts with; such input is parsed
  // as exactly one certificate.
  if (!input.empty() && input[0] == 0x30) {
    auto cert = parse_certificate(input);
    if (!cert) return std::unexpected(cert.error());
    return std::vector<Certificate>{std::move(*cert)};
  }
  const std::string text = base::utf8_lossy(input);
  std::vector<Certificate> out;
  // Set only between the markers, which is how text outside them gets ignored. A second BEGIN
  // discards what was collected so far, and an END with no BEGIN is skipped.
  std::optional<std::string> pending;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline is still handled, so the END marker may be the final bytes of
    // the input.
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = next;
    line = trim(line);
    if (line == "-----BEGIN CERTIFICATE-----") {
      pending = std::string();
    } else if (line == "-----END CERTIFICATE-----") {
      if (!pending) continue;
      auto der = decode_block(*pending);
      pending.reset();
      if (!der) return std::unexpected(der.error());
      auto cert = parse_certificate(*der);
      if (!cert) return std::unexpected(cert.error());
      out.push_back(std::move(*cert));
    } else if (pending) {
      *pending += line;
    }
  }
  if (out.empty()) return std::unexpected(SignError::malformed("no certificate found (expected DER or PEM)"));
  return out;
}

// Writes lines of 64 symbols with a shorter last one, so 100 symbols become 64 and 36.
// read_certificates accepts the result.
std::string Certificate::to_pem() const {
  const std::string body = detail::base64_encode(der);
  std::string out = "-----BEGIN CERTIFICATE-----\n";
  for (std::size_t i = 0; i < body.size(); i += 64) {
    out += body.substr(i, 64);
    out += '\n';
  }
  out += "-----END CERTIFICATE-----\n";
  return out;
}

std::string Certificate::serial_hex() const {
  return base::hex_text(serial, base::HexCase::Upper);
}

}  // namespace quirelet::sign
