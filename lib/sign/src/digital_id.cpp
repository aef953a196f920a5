// A digital-ID file and its password become a DigitalId: the first private key and the
// certificate that belongs to it, the other certificates as its chain.
#include <algorithm>

#include "quirelet/sign/pkcs12.hpp"

namespace quirelet::sign {

// The pointers lead into the caller's vector, so it must outlive the result and must not be
// resized meanwhile. A certificate bag that does not parse is left out without an error.
std::vector<std::pair<const Pkcs12Bag*, Certificate>> collect_bag_certificates(const std::vector<Pkcs12Bag>& bags) {
  std::vector<std::pair<const Pkcs12Bag*, Certificate>> out;
  for (const Pkcs12Bag& bag : bags) {
    if (bag.kind != BagKind::Cert) continue;
    if (auto certificate = parse_certificate(bag.data)) out.emplace_back(&bag, std::move(*certificate));
  }
  return out;
}

Result<DigitalId> read_digital_id(ByteView file, std::string_view password, std::uint32_t max_iterations) {
  auto pfx = unarmor_digital_id(file);
  if (!pfx) return std::unexpected(pfx.error());
  auto bags = read_pkcs12_bags(pfx->view(), password, max_iterations);
  if (!bags) return std::unexpected(bags.error());
  // The first key bag in file order is the one used; later key bags are ignored.
  const auto key_bag =
      std::find_if(bags->begin(), bags->end(), [](const Pkcs12Bag& bag) { return bag.kind == BagKind::Key; });
  if (key_bag == bags->end()) return std::unexpected(pkcs12_error("no private key"));
  auto key = parse_private_key(key_bag->data);
  if (!key) return std::unexpected(key.error());
  auto certificates = collect_bag_certificates(*bags);
  auto chosen = certificates.end();
  // The local key ID is the first way to pair key and certificate. When the key has none, or no
  // parsed certificate carries it, the pairing falls back to an equal public key.
  if (key_bag->local_key_id) {
    chosen = std::find_if(certificates.begin(), certificates.end(),
                          [&](const auto& entry) { return entry.first->local_key_id == key_bag->local_key_id; });
  }
  if (chosen == certificates.end()) {
    chosen = std::find_if(certificates.begin(), certificates.end(),
                          [&](const auto& entry) { return entry.second.public_key == key->public_key; });
  }
  if (chosen == certificates.end()) return std::unexpected(pkcs12_error("no certificate for the private key"));
  // The key bag's own name wins over the certificate bag's. This must be read before the erase
  // below, which invalidates the iterator.
  std::optional<std::string> name = key_bag->friendly_name ? key_bag->friendly_name : chosen->first->friendly_name;
  Certificate certificate = std::move(chosen->second);
  certificates.erase(chosen);
  // A certificate found by local key ID may still hold another public key. That is an error here,
  // not a reason to go on to the search by public key.
  if (certificate.public_key != key->public_key) {
    return std::unexpected(pkcs12_error("the certificate does not match the private key"));
  }
  std::vector<Certificate> chain;
  chain.reserve(certificates.size());
  // What is left becomes the chain in file order, with no check that these certificates issued one
  // another.
  for (auto& entry : certificates) chain.push_back(std::move(entry.second));
  return DigitalId{std::move(*key), std::move(certificate), std::move(chain), std::move(name)};
}

}  // namespace quirelet::sign
