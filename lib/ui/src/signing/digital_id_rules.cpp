/*
 * Turns certificates into list entries keyed by path, words their detail lines, and takes a
 * filled-in form to a new password-protected file on disk. For a new ID the dialog calls
 * new_id_form_error, make_new_digital_id, digital_ids_folder and, once that folder exists,
 * write_new_digital_id_file with a stem from file_stem_from_name. Only after the write succeeds
 * does remember_digital_id add the entry, so a failed step leaves the list as it was. The list
 * belongs to the caller, and each failing step hands back text to show.
 */
#include "signing/digital_id_rules.hpp"

#include <fcntl.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "quirelet/base/utf.hpp"
#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/self_signed.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kCommonName = "2.5.4.3";
constexpr std::string_view kEmailAddress = "1.2.840.113549.1.9.1";
// Counted in code points, not bytes. The refusal text in new_id_form_error spells out the same 6,
// so the two must change together.
constexpr std::size_t kMinPasswordCharacters = 6;
// The note in the Configure step also says 5 years and has to follow a change here.
constexpr std::uint32_t kValidityYears = 5;
constexpr int kMaxFileNames = 10000;

// The first match in the name's own order wins. An attribute that is present but empty comes back
// as an empty string, so a caller's value_or fallback does not apply to it.
std::optional<std::string> first_attribute(const sign::DistinguishedName& name, std::string_view oid) {
  for (const auto& [key, value] : name.attributes) {
    if (key == oid) return value;
  }
  return std::nullopt;
}

std::string two_digits(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u", value);
  return text;
}

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  base::for_each_code_point(text, [&count](char32_t) { ++count; });
  return count;
}

}  // namespace

}  // namespace quirelet::gui

namespace quirelet::ui {

// The issuer falls back to its whole formatted name when it has no common name. A missing e-mail
// address stays empty, which digital_id_detail_line takes as a sign to leave that part out. The
// expiry is zero-padded, as in 2031.03.07.
DigitalIdEntry DigitalIdEntry::from_certificate(std::string path, const sign::Certificate& certificate) {
  const sign::UtcDateTime& end = certificate.not_after;
  char year[16];
  std::snprintf(year, sizeof year, "%04u", end.year);
  return DigitalIdEntry{
      std::move(path),
      certificate.display_name(),
      gui::first_attribute(certificate.issuer, gui::kCommonName).value_or(certificate.issuer.format()),
      gui::first_attribute(certificate.subject, gui::kEmailAddress).value_or(""),
      std::string(year) + "." + gui::two_digits(end.month) + "." + gui::two_digits(end.day),
  };
}

}  // namespace quirelet::ui

namespace quirelet::gui {

std::size_t remember_digital_id(std::vector<DigitalIdEntry>& ids, std::string path,
                                const sign::Certificate& certificate) {
  DigitalIdEntry entry = DigitalIdEntry::from_certificate(std::move(path), certificate);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Paths are compared as plain strings, so two spellings of one file make two entries.
    // Replacing in place keeps the indices of all entries valid.
    if (ids[i].path == entry.path) {
      ids[i] = std::move(entry);
      return i;
    }
  }
  ids.push_back(std::move(entry));
  return ids.size() - 1;
}

// Erasing moves later entries down, so an index taken before this call may afterwards name another
// entry or none.
void drop_store_entries(std::vector<DigitalIdEntry>& ids) {
  std::erase_if(ids, [](const DigitalIdEntry& entry) {
    return is_windows_store_path(entry.path) || is_keychain_path(entry.path);
  });
}

std::string digital_id_detail_line(const DigitalIdEntry& entry) {
  std::string line;
  // The separator is the same in every language.
  constexpr std::string_view kSeparator = "  \u00b7  ";
  if (is_windows_store_path(entry.path)) {
    line = std::string(ui::tr("Windows store")) + std::string(kSeparator);
  } else if (is_keychain_path(entry.path)) {
    line = std::string(ui::tr("Keychain")) + std::string(kSeparator);
  }
  if (!entry.email.empty()) line += entry.email + std::string(kSeparator);
  return line + ui::fill_placeholders(ui::tr("Issued by: {issuer}, Expires: {expires}"),
                                      {{"issuer", entry.issuer}, {"expires", entry.expires}});
}

const NewIdKeyKind& new_id_key_kind(std::size_t index) noexcept {
  // With four kinds, index 9 is clamped to 3, the P-256 entry. The reference points into a
  // constant table and never dangles.
  return new_id_key_kinds[std::min(index, new_id_key_kinds.size() - 1)];
}

std::optional<std::string> new_id_form_error(const DigitalIdSetup& setup) {
  if (base::trim_unicode_white_space(setup.name).empty()) return "Enter a name.";
  if (character_count(setup.password) < kMinPasswordCharacters) {
    return "The password must have at least 6 characters.";
  }
  if (setup.password != setup.confirm_password) return "The passwords do not match.";
  return std::nullopt;
}

std::string file_stem_from_name(std::string_view name) {
  std::string stem;
  base::for_each_code_point(name, [&stem](char32_t c) {
    // Slashes and dots become "_" too, so a name cannot add a folder or an extension: "A/B. Lee"
    // gives "A_B_ Lee".
    if (c == U'-' || c == U' ' || u_isalnum(static_cast<UChar32>(c))) {
      base::append_utf8(stem, c);
    } else {
      stem += '_';
    }
  });
  return stem;
}

std::expected<NewDigitalId, std::string> make_new_digital_id(const DigitalIdSetup& setup, std::uint64_t now) {
  const std::string_view kind = new_id_key_kind(setup.key_kind).id;
  // "rsa2048" has no test of its own and takes the last branch, so a kind added to the table needs
  // a branch here or it yields a 2048-bit RSA key.
  auto key = kind == "p256"      ? sign::generate_p256_key()
             : kind == "rsa3072" ? sign::generate_rsa_key(3072)
             : kind == "rsa4096" ? sign::generate_rsa_key(4096)
                                 : sign::generate_rsa_key(2048);
  if (!key) return std::unexpected(key.error().fmt());
  const sign::DistinguishedName subject =
      sign::build_subject_name(setup.name, setup.organizational_unit, setup.organization, setup.email, setup.country);
  const sign::UtcDateTime start = sign::UtcDateTime::from_unix_seconds(static_cast<std::int64_t>(now));
  auto certificate =
      sign::create_self_signed_certificate(subject, *key, start, kValidityYears, sign::new_id_serial(setup.name, now));
  if (!certificate) return std::unexpected(certificate.error().fmt());
  // The key is moved only now, after the certificate was made with it. The certificate is cloned
  // because the original is returned beside the file.
  const sign::DigitalId id{
      std::move(*key), clone_certificate(*certificate), {}, std::string(base::trim_unicode_white_space(setup.name))};
  auto file = sign::write_digital_id(id, setup.password);
  if (!file) return std::unexpected(file.error().fmt());
  return NewDigitalId{std::move(*file), std::move(*certificate)};
}

std::optional<std::filesystem::path> digital_ids_folder(const std::optional<std::filesystem::path>& recovery) {
  if (!recovery || !recovery->has_parent_path()) return std::nullopt;
  return recovery->parent_path() / "Digital IDs";
}

std::expected<std::filesystem::path, std::string> write_new_digital_id_file(const std::filesystem::path& folder,
                                                                            std::string_view stem,
                                                                            std::span<const std::uint8_t> bytes) {
  for (int n = 1; n <= kMaxFileNames; ++n) {
    // The first try has no number: "Lee.p12", then "Lee 2.p12", "Lee 3.p12".
    const std::string name = std::string(stem) + (n == 1 ? std::string() : " " + std::to_string(n)) + ".p12";
    const std::filesystem::path path = folder / name;
    // Created exclusively, so an ID already there is never overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a taken name moves on to the next number. Other errors, such as a missing folder, end
      // the search at once.
      if (errno == EEXIST) continue;
      return std::unexpected(std::string(std::strerror(errno)));
    }
    std::size_t written = 0;
    int failure = 0;
    // A write may take fewer bytes than asked, so the loop resumes at the first unwritten byte and
    // retries after an interrupting signal.
    while (written < bytes.size()) {
      const ssize_t n_written = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n_written < 0) {
        if (errno == EINTR) continue;
        failure = errno;
        break;
      }
      written += static_cast<std::size_t>(n_written);
    }
    // Success is reported only once the data is flushed. After a failed write the flush is
    // skipped, which keeps the first error.
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    ::close(fd);
    if (failure != 0) {
      std::error_code ignored;
      // A half-written file is removed and its name freed. The removal's own error goes into a
      // separate variable, so the text returned is still that of the write or flush.
      std::filesystem::remove(path, ignored);
      return std::unexpected(std::string(std::strerror(failure)));
    }
    return path;
  }
  return std::unexpected(std::string("no free file name for the digital ID"));
}

}  // namespace quirelet::gui
