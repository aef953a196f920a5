#pragma once
// Chooses how a save encrypts what it writes: with the handler configured for the next save
// when the encryption was changed, else with the handler of the loaded file.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/error.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::cos {

class WriteCipher {
 public:
  explicit WriteCipher(const CosDocument& document)
      : handler_(document.encryption_changed() ? document.new_security() : document.security()),
        exempt_number_(document.encryption_changed() ? document.new_encrypt_number() : document.encrypt_number()) {}

  // Without a handler nothing is encrypted, and a save gives the file an identifier.
  [[nodiscard]] bool active() const noexcept { return handler_ != nullptr; }

  // The object as it is to be written as `number`, `generation`. `loaded_number` is the number
  // the object has in the loaded document; the encryption dictionary is never encrypted, and
  // objects that cannot be it (object streams) pass none.
  [[nodiscard]] CosObject apply(CosObject object, std::optional<std::uint32_t> loaded_number, std::uint32_t number,
                                std::uint16_t generation) const;

 private:
  std::shared_ptr<const StandardSecurityHandler> handler_;
  std::optional<std::uint32_t> exempt_number_;
};

// A document opened without the password of its embedded files holds them as they are stored.
// A save may write them back so under the same encryption, but cannot decrypt them, encrypt
// them anew, or move them to other object numbers where their key depends on the number: such a
// save fails with PasswordRequired (the document opened with its password saves normally).
[[nodiscard]] std::expected<void, CosError> check_locked_embedded_files(const CosDocument& document, bool full_rewrite);

}  // namespace quirelet::cos
