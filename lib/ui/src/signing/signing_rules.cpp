/*
 * Carries the signing dialog's choices from the request that opened it to the options the engine
 * signs with. A request and the number of digital IDs give a starting state, the dialog's screens
 * change that state, and the same state is then read for both the engine's options and the preview
 * lines. Both readings trim the reason and location with one helper, so a blank entry counts as
 * absent in each. The functions keep nothing between calls.
 */
#include "signing/signing_rules.hpp"

#include "quirelet/base/utf.hpp"

namespace quirelet::gui {

SignDialogState new_sign_dialog(const SignRequest& request, std::size_t id_count) {
  SignDialogState state;
  state.placement = request.placement;
  state.field_name = request.field_name;
  state.page = request.page;
  state.certify = request.certify;
  state.certify_level = request.certify_level;
  // Index 0 is set only when the list has an entry. With no IDs the selection stays empty and the
  // dialog starts at Configure, so the selection never points past an empty list.
  if (id_count > 0) state.selected_id = 0;
  state.step = id_count == 0 ? SignDialogStep::Configure : SignDialogStep::ChooseId;
  return state;
}

bool is_windows_store_path(std::string_view path) noexcept {
  return path.starts_with("windows:");
}
bool is_keychain_path(std::string_view path) noexcept {
  return path.starts_with("keychain:");
}

// A field name alone is enough: an existing field may already have its place on a page, without a
// newly drawn rectangle.
bool signature_is_visible(const SignDialogState& state) noexcept {
  return state.placement.has_value() || state.field_name.has_value();
}

namespace {

std::optional<std::string> trimmed_or_none(std::string_view text) {
  const std::string_view trimmed = base::trim_unicode_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

sign::SignOptions sign_options_from(const SignDialogState& state) {
  sign::SignOptions options;
  // Without a drawn rectangle, visible and rect keep the defaults of SignOptions, even when a
  // field name is given.
  if (state.placement) {
    options.visible = true;
    options.rect = *state.placement;
  }
  options.page_index = state.page;
  options.field_name = state.field_name;
  // An empty date lets the engine write the time of signing.
  options.date.clear();
  // Text of white space alone becomes none rather than an empty reason; "  Approved " is passed on
  // as "Approved".
  options.reason = trimmed_or_none(state.reason);
  options.location = trimmed_or_none(state.location);
  options.certify = state.certify;
  options.mdp_permission = state.certify_level;
  options.show_name = state.show_name;
  options.show_date = state.show_date;
  options.show_reason = state.show_reason;
  options.show_location = state.show_location;
  options.show_dn = state.show_dn;
  options.show_labels = state.show_labels;
  return options;
}

std::vector<std::string> preview_detail_lines(const SignDialogState& state, std::string_view name) {
  std::vector<std::string> lines;
  // With labels off only the value is kept: "Reason: Approved" becomes "Approved". The order of
  // the calls below is the order of the lines.
  const auto labelled = [&](std::string_view label, std::string_view value) {
    lines.push_back((state.show_labels ? std::string(label) : std::string()) + std::string(value));
  };
  if (state.show_name) labelled("Digitally signed by ", name);
  if (state.show_reason) {
    if (const auto reason = trimmed_or_none(state.reason)) labelled("Reason: ", *reason);
  }
  if (state.show_location) {
    if (const auto location = trimmed_or_none(state.location)) labelled("Location: ", *location);
  }
  if (state.show_date) labelled("Date: ", "(the signing time)");
  return lines;
}

// Repeated endings all go: "a.pdf.pdf" gives "a_signed.pdf". The lower-case loop runs first, so
// "a.PDF.pdf" also gives "a_signed.pdf", while "a.pdf.PDF" gives "a.pdf_signed.pdf".
std::string signed_file_name(std::string_view display_name) {
  std::string_view stem = display_name;
  while (stem.ends_with(".pdf")) stem.remove_suffix(4);
  while (stem.ends_with(".PDF")) stem.remove_suffix(4);
  return std::string(stem) + "_signed.pdf";
}

// Level 2 and any value outside 1 to 3 get the middle label, so the array is never indexed by the
// level itself.
std::string_view certify_level_label(CertificationPermission level) noexcept {
  if (level == 1) return kCertifyLevelLabels[0];
  if (level == 3) return kCertifyLevelLabels[2];
  return kCertifyLevelLabels[1];
}

std::string digital_id_error_text(const sign::SignError& error) {
  if (error.is<sign::SignError::WrongPassword>()) return "The password is incorrect.";
  return sign_error_text(error);
}

std::string sign_error_text(const sign::SignError& error) {
  return error.fmt();
}

std::string path_error_text(std::string_view path, std::string_view error) {
  return std::string(path) + ": " + std::string(error);
}

std::string io_error_text(std::string_view error) {
  return std::string(error);
}

}  // namespace quirelet::gui
