/*
 * Turns the password form into a protection edit, and checks and rates what was typed.
 * password_problem yields the text that blocks the form; to_operation checks nothing itself, so it
 * relies on that having passed. The strength rating stands apart: a weak password is rated here,
 * not refused.
 */
#include "dialogs/dialog_password.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "quirelet/base/utf.hpp"

namespace quirelet::gui {
namespace {

constexpr std::uint8_t kAes256 = 3;

bool numeric(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void wipe(std::string& text) {
  std::fill(text.begin(), text.end(), '\0');
  // The temporary takes the old buffer and frees it at the end of the statement; clear() would
  // keep the capacity.
  std::string().swap(text);
}

}  // namespace

engine::EditOperation PasswordProtectionForm::to_operation() const {
  engine::ProtectionSettings settings;
  if (require_for_viewing) {
    settings.open_password = password;
  } else {
    settings.permissions_password = password;
  }
  settings.printing = static_cast<engine::PrintingPermission>(printing);
  settings.changes = static_cast<engine::ChangesPermission>(changes);
  settings.copying = allow_copying;
  settings.accessibility = allow_screen_readers;
  settings.compatibility = static_cast<engine::EncryptionLevel>(compatibility);
  settings.encrypt_metadata = encrypt_metadata;
  return {engine::EditOperation::ProtectWithPassword{std::move(settings)}};
}

void PasswordProtectionForm::reset() {
  // Both texts are wiped before the assignment, which would drop or reuse their buffers without
  // overwriting them.
  wipe(password);
  wipe(password_again);
  *this = PasswordProtectionForm{};
}

PasswordStrength password_strength(std::string_view password) {
  bool lower = false;
  bool upper = false;
  bool digit = false;
  bool symbol = false;
  std::size_t characters = 0;
  base::for_each_code_point(password, [&](char32_t c) {
    ++characters;
    const auto code = static_cast<UChar32>(c);
    lower = lower || u_hasBinaryProperty(code, UCHAR_LOWERCASE);
    upper = upper || u_hasBinaryProperty(code, UCHAR_UPPERCASE);
    digit = digit || (c >= U'0' && c <= U'9');
    // Numeric characters other than 0 to 9, such as ½, are neither digit nor symbol here, but
    // still add to the length.
    symbol = symbol || (!u_hasBinaryProperty(code, UCHAR_ALPHABETIC) && !numeric(c));
  });
  const int classes = int(lower) + int(upper) + int(digit) + int(symbol);
  // "Passw0rd" has three classes but only 8 code points, so it misses this line and is Medium.
  if (classes >= 3 && characters >= 12) return PasswordStrength::Strong;
  if (classes >= 2 && characters >= 8) return PasswordStrength::Medium;
  return PasswordStrength::Weak;
}

StrengthLook strength_look(PasswordStrength strength) noexcept {
  switch (strength) {
    case PasswordStrength::Strong: return {"Strong", 45, 157, 91};
    case PasswordStrength::Medium: return {"Medium", 232, 138, 26};
    case PasswordStrength::Weak: break;
  }
  return {"Weak", 211, 47, 47};
}

std::optional<std::string> password_problem(const PasswordProtectionForm& form) {
  if (form.password.empty()) return "Type a password.";
  if (form.password_again != form.password) return "The passwords don't match.";
  if (form.compatibility == kAes256) return std::nullopt;
  // Bytes of a multi-byte UTF-8 character fail this range whether char is signed (negative) or
  // unsigned (above 0x7e).
  const bool plain = std::ranges::all_of(form.password, [](char c) { return c >= 0x20 && c <= 0x7e; });
  if (!plain) return "This compatibility level supports only plain ASCII passwords.";
  return std::nullopt;
}

void keep_metadata_rule(PasswordProtectionForm& form) noexcept {
  // One-way: going back to a higher level leaves the flag true.
  if (form.compatibility < 2) form.encrypt_metadata = true;
}

}  // namespace quirelet::gui
