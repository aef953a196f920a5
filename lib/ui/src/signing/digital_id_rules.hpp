#pragma once
// The digital-ID list and the making of a new self-signed ID, without a window: how an entry is
// made from a certificate, how the list keeps its entries, what a row says, and every step of a
// new ID from the form's fields to the PKCS #12 file in the "Digital IDs" folder.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/sign/certificate.hpp"
#include "quirelet/ui/settings/settings_record.hpp"
#include "signing/signing_rules.hpp"

namespace quirelet::gui {

using ui::DigitalIdEntry;

// Replaces the entry with exactly this path in place, else appends; the entry's index.
std::size_t remember_digital_id(std::vector<DigitalIdEntry>& ids, std::string path,
                                const sign::Certificate& certificate);

// Drops the entries of system stores ("windows:", "keychain:"); files keep their order.
void drop_store_entries(std::vector<DigitalIdEntry>& ids);

// The row's second line: the store, the e-mail address and "Issued by: …, Expires: …".
[[nodiscard]] std::string digital_id_detail_line(const DigitalIdEntry& entry);

struct NewIdKeyKind {
  std::string_view label;
  std::string_view id;
};
inline constexpr std::array<NewIdKeyKind, 4> new_id_key_kinds = {{
    {"2048-bit RSA", "rsa2048"},
    {"3072-bit RSA", "rsa3072"},
    {"4096-bit RSA", "rsa4096"},
    {"256-bit ECDSA (P-256)", "p256"},
}};
// An index past the table counts as its last kind.
[[nodiscard]] const NewIdKeyKind& new_id_key_kind(std::size_t index) noexcept;

// The first of the form's refusals (blank name, short password, passwords that differ), if any.
[[nodiscard]] std::optional<std::string> new_id_form_error(const DigitalIdSetup& setup);

// Letters and digits of any script, "-" and the space kept; every other character becomes "_".
[[nodiscard]] std::string file_stem_from_name(std::string_view name);

// The PKCS #12 bytes and certificate of a new self-signed ID valid for 5 years from `now`; the
// form must have passed `new_id_form_error`. A failure is the signing code's text.
struct NewDigitalId {
  sign::Bytes file;
  sign::Certificate certificate;
};
[[nodiscard]] std::expected<NewDigitalId, std::string> make_new_digital_id(const DigitalIdSetup& setup,
                                                                           std::uint64_t now);

// "Digital IDs" beside the recovery folder; none without one.
[[nodiscard]] std::optional<std::filesystem::path> digital_ids_folder(
    const std::optional<std::filesystem::path>& recovery);

// Writes `bytes` as "{stem}.p12", else "{stem} 2.p12", … up to 10000, never over an existing
// file; the written file's path, or the system's error text.
[[nodiscard]] std::expected<std::filesystem::path, std::string> write_new_digital_id_file(
    const std::filesystem::path& folder, std::string_view stem, std::span<const std::uint8_t> bytes);

}  // namespace quirelet::gui
