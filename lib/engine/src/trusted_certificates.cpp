// The engine's trusted-certificate list and its hand-over to the open documents.
#include <memory>
#include <utility>
#include <vector>

#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {

const std::vector<sign::Certificate>& Engine::trusted_certificates() const noexcept {
  // A moved-from engine has no list left; it reads as empty rather than failing.
  static const std::vector<sign::Certificate> kNone;
  return trusted_ ? *trusted_ : kNone;
}

void Engine::set_trusted_certificates(std::vector<sign::Certificate> certificates) {
  trusted_ = std::make_shared<const std::vector<sign::Certificate>>(std::move(certificates));
  for (DocumentSession& session : sessions) {
    session.trusted_certificates = trusted_;
    validate_session_signatures(session);
    // Signature validity is part of what the features derive; a read-only session has none.
    if (session.document && stages.derive_features) stages.derive_features(session);
  }
}

}  // namespace quirelet::engine
