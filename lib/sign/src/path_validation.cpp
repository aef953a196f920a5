// Issuer chains: level by level, the first candidate that is named as the issuer, verifies the
// current certificate's signature and may issue certificates is taken.
#include <algorithm>

#include "quirelet/sign/path.hpp"
#include "quirelet/sign/verify.hpp"

namespace quirelet::sign {
namespace {

// Counts the start certificate too, so at most nine issuers are added above it.
constexpr std::size_t kMaxChain = 10;
// Certificate signing is bit 5 of the key usage extension, and 1 << 5 is 0x20.
constexpr std::uint16_t kKeyCertSign = 0x20;

// Compares the encoded names only. A certificate can name itself as issuer without having signed
// itself, which is why refusal checks the signature as well.
bool self_issued(const Certificate& cert) {
  return cert.issuer.der == cert.subject.der;
}

// The reason an issuer is refused at a level where `chain_size` certificates stand, or none.
std::optional<std::string_view> refusal(const Certificate& candidate, std::size_t chain_size,
                                        const std::optional<UtcDateTime>& signing_time) {
  static constexpr std::string_view kNotCa = "is not a CA certificate that may issue certificates";
  // With basic constraints present, or from version value 2 up, the CA flag decides. Older
  // certificates carry no such flag, so they pass only when self-issued and verified by their own
  // key.
  if (candidate.version >= 2 || candidate.has_basic_constraints) {
    if (!candidate.is_ca) return kNotCa;
  } else if (!(self_issued(candidate) && candidate.is_signed_by(candidate))) {
    return kNotCa;
  }
  // A missing key usage extension restricts nothing; one that is present must include certificate
  // signing.
  if (candidate.key_usage && !(*candidate.key_usage & kKeyCertSign)) return kNotCa;
  // The start certificate is already in the chain, so chain_size is at least 1 and the subtraction
  // cannot wrap. With the start and two CAs standing, chain_size is 3 and a limit of 1 is refused
  // because 1 < 2.
  if (candidate.path_len_constraint && *candidate.path_len_constraint < chain_size - 1) {
    return "does not allow this many CA certificates below it (path length)";
  }
  if (signing_time && !candidate.is_valid_at(*signing_time)) return "was not valid at the time of signing";
  return std::nullopt;
}

}  // namespace

// Checks the signature alone; names, dates and CA rights are left to the caller. An unreadable
// algorithm, an error while verifying and a signature that does not match all give false.
bool Certificate::is_signed_by(const Certificate& issuer_certificate) const {
  auto step = read_element(signature_algorithm, false, 0);
  if (!step || !step->second.empty()) return false;
  auto algorithm = parse_signature_algorithm(step->first);
  if (!algorithm) return false;
  // Ed25519 takes the whole message instead of a digest, so it has to branch off before the digest
  // is required.
  if (algorithm->scheme == SignatureScheme::Ed25519) {
    auto ok = verify_message_signature(issuer_certificate.public_key, *algorithm, tbs_der, signature_value);
    return ok && *ok;
  }
  if (!algorithm->digest) return false;
  const Bytes digest = compute_digest(*algorithm->digest, tbs_der);
  Notes discarded;
  auto ok = verify_signature_value(issuer_certificate.public_key, *algorithm, *algorithm->digest, digest,
                                   signature_value, discarded);
  return ok && *ok;
}

// The chain holds pointers to start and to elements of candidates, so both must outlive the
// result.
CertificatePath validate_certificate_path(const Certificate& start, std::span<const Certificate> candidates,
                                          const std::optional<UtcDateTime>& signing_time) {
  CertificatePath path;
  path.chain.push_back(&start);
  while (true) {
    const Certificate& current = *path.chain.back();
    // Clears the refusal of the level below, which no longer matters once another candidate was
    // accepted there.
    path.problem.reset();
    if (path.chain.size() >= kMaxChain || self_issued(current)) break;
    const Certificate* accepted = nullptr;
    for (const Certificate& candidate : candidates) {
      if (candidate.subject.der != current.issuer.der) continue;
      // Keeps certificates that issued each other from making the chain go round in a circle.
      const bool in_chain = std::ranges::any_of(path.chain, [&](const Certificate* c) { return *c == candidate; });
      if (in_chain || !current.is_signed_by(candidate)) continue;
      // Asked only after the signature has matched, so a reported problem concerns a real issuer.
      // If several are refused, the last reason stands.
      if (const auto reason = refusal(candidate, path.chain.size(), signing_time)) {
        path.problem = "The certificate of " + candidate.display_name() + " " + std::string(*reason) +
                       ", so it is not used to vouch for " + current.display_name() + ".";
        continue;
      }
      accepted = &candidate;
      break;
    }
    if (accepted == nullptr) break;
    path.chain.push_back(accepted);
  }
  return path;
}

}  // namespace quirelet::sign
