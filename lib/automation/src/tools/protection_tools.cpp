// Password protection: doc_protect and doc_unprotect. Both are edits whose encryption is written
// by the next full save; until then the security summary reports it as pending.
#include <algorithm>
#include <array>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"

namespace quirelet::automation {
namespace {

using engine::EditOperation;

// Argument words, each list in the order of the engine's codes.
constexpr std::array<std::string_view, 3> kPrinting = {"none", "low", "high"};
// A word's position is its meaning: read_word casts the index straight to the enumerator.
// Inserting or reordering a word here without the same change in the engine's enum would silently
// select a different permission.
constexpr std::array<std::string_view, 5> kChanges = {"none", "pages", "fill-sign", "comment-fill-sign",
                                                      "any-except-extract"};
constexpr std::array<std::string_view, 4> kCompatibility = {"rc4-40", "rc4-128", "aes-128", "aes-256"};

// Restrictions mean nothing unless a permissions password guards them.
constexpr std::array<std::string_view, 4> kRestrictions = {"printing", "changes", "copy", "accessibility"};

// Turns a word argument into an enumerator by its position in `words`. An argument with no value
// gives `fallback`; a word outside the list is an error naming both the key and the word. The
// match is exact, so "High" is not accepted for "high".
template <typename Choice, std::size_t N>
ArgResult<Choice> read_word(const Json& args, std::string_view key, const std::array<std::string_view, N>& words,
                            Choice fallback) {
  const auto word = get_str_arg(args, key);
  if (!word) return std::unexpected(word.error());
  if (!*word) return fallback;
  const auto found = std::ranges::find(words, **word);
  if (found == words.end())
    return std::unexpected(ToolError::invalid_argument("unknown " + std::string(key) + " " + std::string(**word)));
  // For example "aes-128" stands at index 2 of kCompatibility and becomes the EncryptionLevel with
  // value 2. The end of the list was ruled out above, so the index stays below N.
  return static_cast<Choice>(found - words.begin());
}

// An argument with no value stays nullopt rather than turning into an empty password. The text is
// copied into an owned string, so the settings do not depend on `args` once they are built.
ArgResult<std::optional<std::string>> read_password(const Json& args, std::string_view key) {
  const auto text = get_str_arg(args, key);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::nullopt;
  return std::string(**text);
}

// Stops at the first argument that fails, and touches no document. With permissions_password alone
// the result is high printing, no changes, no copying, accessibility allowed, AES-256 and
// encrypted metadata.
ArgResult<engine::ProtectionSettings> read_settings(const Json& args) {
  const Json* guard =
      args.is_object() && args.contains("permissions_password") ? &args["permissions_password"] : nullptr;
  // A wrong type is reported before the restriction check, so permissions_password: 5 together
  // with printing is told about the type and not that the password is needed.
  if (guard != nullptr && !guard->is_null() && !guard->is_string()) {
    return std::unexpected(ToolError::invalid_argument("permissions_password must be a string"));
  }
  if (guard == nullptr || guard->is_null()) {
    // Only the presence of a restriction counts, not its value: copy: false without the guard is
    // refused although false is also the default. The keys compatibility and encrypt_metadata are
    // not in the list, so they can go with open_password alone.
    for (const std::string_view key : kRestrictions) {
      if (find_arg(args, key) == nullptr) continue;
      return std::unexpected(ToolError::invalid_argument(
          "`" + std::string(key) +
          "` needs `permissions_password`: with open_password alone the document is encrypted but nothing is "
          "restricted"));
    }
  }
  engine::ProtectionSettings settings;
  auto open = read_password(args, "open_password");
  if (!open) return std::unexpected(open.error());
  settings.open_password = std::move(*open);
  auto permissions = read_password(args, "permissions_password");
  if (!permissions) return std::unexpected(permissions.error());
  settings.permissions_password = std::move(*permissions);
  const auto printing = read_word(args, "printing", kPrinting, engine::PrintingPermission::High);
  if (!printing) return std::unexpected(printing.error());
  settings.printing = *printing;
  const auto changes = read_word(args, "changes", kChanges, engine::ChangesPermission::None);
  if (!changes) return std::unexpected(changes.error());
  settings.changes = *changes;
  const auto copy = get_bool_arg(args, "copy");
  if (!copy) return std::unexpected(copy.error());
  settings.copying = copy->value_or(false);
  const auto accessibility = get_bool_arg(args, "accessibility");
  if (!accessibility) return std::unexpected(accessibility.error());
  settings.accessibility = accessibility->value_or(true);
  const auto compatibility = read_word(args, "compatibility", kCompatibility, engine::EncryptionLevel::Aes256);
  if (!compatibility) return std::unexpected(compatibility.error());
  settings.compatibility = *compatibility;
  const auto encrypt_metadata = get_bool_arg(args, "encrypt_metadata");
  if (!encrypt_metadata) return std::unexpected(encrypt_metadata.error());
  settings.encrypt_metadata = encrypt_metadata->value_or(true);
  return settings;
}

// The summary of an edit with the security summary of the document after it.
std::expected<Json, ToolError> with_security(ToolSession& session, const Json& args,
                                             std::expected<Json, ToolError> summary) {
  // The edit is an argument of this call, so it has already run here. Resolving the document only
  // now makes the security summary describe the state after the edit; a failed edit passes through
  // unchanged.
  if (!summary) return summary;
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  (*summary)["security"] = summarize_security(**document);
  return summary;
}

// All settings are read before the edit is applied, so a bad argument leaves the document as it
// was.
std::expected<Json, ToolError> protect(ToolSession& session, const Json& args) {
  auto settings = read_settings(args);
  if (!settings) return std::unexpected(settings.error());
  return with_security(session, args,
                       apply_document_edit(session, args, EditOperation::ProtectWithPassword{std::move(*settings)}));
}

std::expected<Json, ToolError> unprotect(ToolSession& session, const Json& args) {
  return with_security(session, args, apply_document_edit(session, args, EditOperation::RemoveSecurity{}));
}

}  // namespace

ToolResult handle_doc_protect(ToolSession& session, const Json& args) {
  return json_output(protect(session, args));
}

ToolResult handle_doc_unprotect(ToolSession& session, const Json& args) {
  return json_output(unprotect(session, args));
}

std::span<const HandlerRow> protection_handler_rows() {
  // Static storage keeps the rows alive after the return; the span only points at them.
  static constexpr HandlerRow kRows[] = {
      {"doc_protect", handle_doc_protect},
      {"doc_unprotect", handle_doc_unprotect},
  };
  return kRows;
}

}  // namespace quirelet::automation
