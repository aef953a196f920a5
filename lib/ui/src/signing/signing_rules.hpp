#pragma once
// The signing dialog's record and the rules it follows that need no window: the record a new
// dialog starts from, the options a Sign hands the engine, the lines the appearance preview
// shows, the proposed file name and the texts of the errors it shows.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/sign/error.hpp"
#include "quirelet/sign/pdf_signing.hpp"

namespace quirelet::gui {

// A complete owned copy of a certificate, every field included: the Signatures panel, the
// certificate viewer and digital-ID setup hand on copies, never the engine's own.
[[nodiscard]] inline sign::Certificate clone_certificate(const sign::Certificate& certificate) {
  return certificate.clone();
}

enum class SignDialogStep : std::uint8_t { ChooseId = 0, Configure = 1, SignAs = 2 };

// What the Configure step's two forms hold; both are kept while the user switches between them.
struct DigitalIdSetup {
  std::string name;
  std::string organizational_unit;
  std::string organization;
  std::string email;
  std::string country;
  std::string password;
  std::string confirm_password;
  std::string file_path;
  std::string file_password;
  std::size_t key_kind = 0;
  bool create_new = true;
};

// A certification's permission level (the DocMDP P value): 1 no changes, 2 form filling and
// signing, 3 also comments.
using CertificationPermission = std::uint8_t;

struct SignDialogState {
  std::optional<std::array<double, 4>> placement;
  std::optional<std::size_t> selected_id;
  std::string password;
  std::string reason;
  std::string location;
  DigitalIdSetup setup;
  std::optional<std::string> field_name;
  std::optional<std::string> error;
  std::uint64_t page = 0;
  bool certify = false;
  CertificationPermission certify_level = 2;
  bool show_name = true;
  bool show_date = true;
  bool show_reason = false;
  bool show_location = false;
  bool show_dn = false;
  bool show_labels = true;
  SignDialogStep step = SignDialogStep::ChooseId;
};

// Who opened the dialog and for what.
struct SignRequest {
  std::uint64_t page = 0;
  std::optional<std::array<double, 4>> placement;
  std::optional<std::string> field_name;
  bool certify = false;
  CertificationPermission certify_level = 2;
};

// A fresh dialog over a list of `id_count` digital IDs: the first selected, or the Configure
// step when there is none.
[[nodiscard]] SignDialogState new_sign_dialog(const SignRequest& request, std::size_t id_count);

// "windows:" (8 bytes) and "keychain:" (9 bytes) name identities whose key stays in a system store.
[[nodiscard]] bool is_windows_store_path(std::string_view path) noexcept;
[[nodiscard]] bool is_keychain_path(std::string_view path) noexcept;

// Whether the signature gets a widget on a page (a drawn rectangle or an existing field).
[[nodiscard]] bool signature_is_visible(const SignDialogState& state) noexcept;

[[nodiscard]] sign::SignOptions sign_options_from(const SignDialogState& state);

// The detail column of the appearance preview, one line each, for the ID named `name`.
[[nodiscard]] std::vector<std::string> preview_detail_lines(const SignDialogState& state, std::string_view name);

// The document's name without its ".pdf" (then ".PDF") endings, and "_signed.pdf".
[[nodiscard]] std::string signed_file_name(std::string_view display_name);

// The three certification levels in menu order (1, 2, 3), and the label a level shows.
inline constexpr std::array<std::string_view, 3> kCertifyLevelLabels = {
    "No changes allowed", "Form fill-in and digital signatures", "Annotations, form fill-in, and digital signatures"};
[[nodiscard]] std::string_view certify_level_label(CertificationPermission level) noexcept;

// "The password is incorrect." for a wrong password, else the error's own text.
[[nodiscard]] std::string digital_id_error_text(const sign::SignError& error);
// A signing error's own text.
[[nodiscard]] std::string sign_error_text(const sign::SignError& error);
// The path, ": " and the error's text.
[[nodiscard]] std::string path_error_text(std::string_view path, std::string_view error);
// An input or output error as its own text.
[[nodiscard]] std::string io_error_text(std::string_view error);

}  // namespace quirelet::gui
