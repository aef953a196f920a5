#pragma once
// The password-protection form: what the user typed and chose, the rules that keep Apply
// disabled until the passwords can be used, the strength rating, and the edit the form becomes.
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// 3 AES-256, 2 AES-128, 1 RC4-128, 0 RC4-40.
using CompatibilityLevel = std::uint8_t;
// 0 none, 1 low resolution, 2 high resolution.
using PrintingAllowed = std::uint8_t;
// 0 none … 4 any except extracting pages.
using ChangesAllowed = std::uint8_t;

struct PasswordProtectionForm {
  std::string password;
  std::string password_again;
  // True: the password is needed to open the document; false: it guards the restrictions.
  bool require_for_viewing = true;
  bool advanced_open = false;
  CompatibilityLevel compatibility = 3;
  bool encrypt_metadata = true;
  PrintingAllowed printing = 2;
  ChangesAllowed changes = 0;
  bool allow_copying = false;
  bool allow_screen_readers = true;

  // The protection edit; the form keeps its texts.
  [[nodiscard]] engine::EditOperation to_operation() const;
  // Back to the opening values, the typed texts overwritten before they are released.
  void reset();
};

enum class PasswordStrength : std::uint8_t { Weak, Medium, Strong };

struct StrengthLook {
  const char* word;
  std::uint8_t r, g, b;
};

[[nodiscard]] PasswordStrength password_strength(std::string_view password);
[[nodiscard]] StrengthLook strength_look(PasswordStrength strength) noexcept;
// The first thing wrong with the two password fields, or nothing when Apply may be used.
[[nodiscard]] std::optional<std::string> password_problem(const PasswordProtectionForm& form);
// The RC4 levels always encrypt the metadata.
void keep_metadata_rule(PasswordProtectionForm& form) noexcept;

}  // namespace quirelet::gui
