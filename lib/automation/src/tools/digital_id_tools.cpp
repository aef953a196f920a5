// Making digital IDs, listing the identities of the system's stores, and the trusted
// certificates every signature check uses.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/digital_id_records.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/self_signed.hpp"
#include "quirelet/sign/trust_list.hpp"
#include "quirelet/sign/windows_store.hpp"

namespace quirelet::automation {
namespace {

constexpr std::size_t kMinPasswordCharacters = 6;
constexpr std::int64_t kDefaultValidityYears = 5;
constexpr std::int64_t kMaxValidityYears = 50;

struct KeyKind {
  std::string_view word;
  unsigned rsa_bits;  // 0 for the P-256 curve
};

constexpr std::array<KeyKind, 4> kKeyKinds{{
    {"rsa2048", 2048},
    {"rsa3072", 3072},
    {"rsa4096", 4096},
    {"p256", 0},
}};

std::expected<const KeyKind*, ToolError> find_key_kind(std::string_view word) {
  for (const KeyKind& kind : kKeyKinds) {
    if (kind.word == word) return &kind;
  }
  return std::unexpected(
      ToolError::invalid_argument("unknown key " + quote_text(word) + " (rsa2048, rsa3072, rsa4096, p256)"));
}

sign::Result<sign::SigningKey> generate_key(const KeyKind& kind) {
  return kind.rsa_bits == 0 ? sign::generate_p256_key() : sign::generate_rsa_key(kind.rsa_bits);
}

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  base::for_each_code_point(text, [&count](char32_t) { ++count; });
  return count;
}

std::string optional_text_arg(const std::optional<std::string_view>& value) {
  return value ? std::string(*value) : std::string();
}

std::uint32_t clamp_validity_years(const std::optional<std::int64_t>& years) {
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(years.value_or(kDefaultValidityYears), 1, kMaxValidityYears));
}

std::expected<Json, ToolError> create_digital_id(ToolSession& session, const Json& args) {
  const auto name_arg = require_str_arg(args, "name");
  if (!name_arg) return std::unexpected(name_arg.error());
  const std::string name(base::trim_unicode_white_space(*name_arg));
  if (name.empty()) return std::unexpected(ToolError::invalid_argument("name must not be empty"));

  const auto password = require_str_arg(args, "password");
  if (!password) return std::unexpected(password.error());
  if (character_count(*password) < kMinPasswordCharacters) {
    return std::unexpected(ToolError::invalid_argument("the password must have at least 6 characters"));
  }

  const auto path_arg = require_str_arg(args, "path");
  if (!path_arg) return std::unexpected(path_arg.error());
  const auto path = resolve_tool_path(session, *path_arg, true);
  if (!path) return std::unexpected(path.error());

  const auto overwrite = get_bool_arg(args, "overwrite");
  if (!overwrite) return std::unexpected(overwrite.error());

  const auto key_word = get_str_arg(args, "key");
  if (!key_word) return std::unexpected(key_word.error());
  const auto kind = find_key_kind(key_word->value_or("rsa2048"));
  if (!kind) return std::unexpected(kind.error());
  auto key = generate_key(**kind);
  if (!key) return std::unexpected(ToolError::from_sign_error(key.error()));

  std::array<std::string, 4> subject_parts;
  constexpr std::array<std::string_view, 4> kSubjectKeys{"unit", "organization", "email", "country"};
  for (std::size_t i = 0; i < kSubjectKeys.size(); ++i) {
    const auto value = get_str_arg(args, kSubjectKeys[i]);
    if (!value) return std::unexpected(value.error());
    subject_parts[i] = optional_text_arg(*value);
  }
  const auto& [unit, organization, email, country] = subject_parts;
  const sign::DistinguishedName subject = sign::build_subject_name(name, unit, organization, email, country);

  const auto years = get_int_arg(args, "years");
  if (!years) return std::unexpected(years.error());

  const std::uint64_t now = session.engine.now_seconds();
  const sign::Bytes serial = sign::new_id_serial(name, now);
  const sign::UtcDateTime start = sign::UtcDateTime::from_unix_seconds(static_cast<std::int64_t>(now));
  auto certificate = sign::create_self_signed_certificate(subject, *key, start, clamp_validity_years(*years), serial);
  if (!certificate) return std::unexpected(ToolError::from_sign_error(certificate.error()));

  Json record = describe_digital_id(*certificate);
  const sign::DigitalId id{std::move(*key), std::move(*certificate), {}, name};
  const auto bytes = sign::write_digital_id(id, *password);
  if (!bytes) return std::unexpected(ToolError::from_sign_error(bytes.error()));
  // The file holds a private key: only its owner may read it, and an ID already there is kept
  // unless the caller asked to replace it.
  const WriteMode mode{0600, overwrite->value_or(false)};
  if (auto written = atomic_write(*path, *bytes, mode); !written) return std::unexpected(written.error());
  return Json{{"certificate", std::move(record)}, {"path", convert_path_to_text(*path)}};
}

// `paths` as texts, every item checked before any file is read.
std::expected<std::vector<std::string_view>, ToolError> read_trust_paths(const Json& args) {
  std::vector<std::string_view> paths;
  const Json* value = find_arg(args, "paths");
  if (value == nullptr) return paths;
  if (!value->is_array()) return std::unexpected(ToolError::invalid_argument("paths must be an array"));
  for (const Json& item : *value) {
    if (!item.is_string()) return std::unexpected(ToolError::invalid_argument("paths must be strings"));
    paths.emplace_back(item.get_ref<const std::string&>());
  }
  return paths;
}

bool names_digital_id_file(std::string_view text) {
  std::string lowered(text);
  std::ranges::transform(lowered, lowered.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered.ends_with(".p12") || lowered.ends_with(".pfx");
}

// The certificates one file brings: a digital ID's certificate and chain (its key dropped), or
// every certificate of a DER or PEM file.
std::expected<std::vector<sign::Certificate>, ToolError> certificates_of_file(ToolSession& session, const Json& args,
                                                                              std::string_view text) {
  const auto path = resolve_tool_path(session, text, false);
  if (!path) return std::unexpected(path.error());
  const auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  if (!names_digital_id_file(text)) {
    auto certificates = sign::read_certificates(bytes->span());
    if (!certificates) return std::unexpected(ToolError::from_sign_error(certificates.error()));
    return std::move(*certificates);
  }
  const auto password = get_str_arg(args, "password");
  if (!password) return std::unexpected(password.error());
  auto id = sign::read_digital_id(bytes->span(), password->value_or(""));
  if (!id) return std::unexpected(ToolError::from_sign_error(id.error()));
  std::vector<sign::Certificate> certificates;
  certificates.push_back(std::move(id->certificate));
  std::ranges::move(id->chain, std::back_inserter(certificates));
  return certificates;
}

std::expected<Json, ToolError> trust_certificates(ToolSession& session, const Json& args) {
  const auto clear = get_bool_arg(args, "clear");
  if (!clear) return std::unexpected(clear.error());
  std::vector<sign::Certificate> trusted;
  if (!clear->value_or(false)) trusted = session.engine.trusted_certificates();

  const auto paths = read_trust_paths(args);
  if (!paths) return std::unexpected(paths.error());
  for (const std::string_view text : *paths) {
    auto certificates = certificates_of_file(session, args, text);
    if (!certificates) return std::unexpected(certificates.error());
    for (sign::Certificate& certificate : *certificates) {
      const bool known =
          std::ranges::any_of(trusted, [&](const sign::Certificate& kept) { return kept.der == certificate.der; });
      if (!known) trusted.push_back(std::move(certificate));
    }
  }

  // Only now, with every file read, does the engine's list change.
  session.engine.set_trusted_certificates(std::move(trusted));
  Json records = Json::array();
  for (const sign::Certificate& certificate : session.engine.trusted_certificates()) {
    records.push_back(describe_digital_id(certificate));
  }
  return Json{{"trusted", std::move(records)}};
}

Json identity_list(Json items) {
  const std::size_t count = items.size();
  return Json{{"count", count}, {"ids", std::move(items)}};
}

}  // namespace

ToolResult sign_id_create_tool(ToolSession& session, const Json& args) {
  return json_output(create_digital_id(session, args));
}

ToolResult sign_trust_tool(ToolSession& session, const Json& args) {
  return json_output(trust_certificates(session, args));
}

ToolResult handle_sign_windows_ids(ToolSession& session, const Json&) {
  const auto ids = sign::list_windows_store_ids(session.certificate_store);
  if (!ids) return std::unexpected(ToolError::from_sign_error(ids.error()));
  return ToolOutputs{identity_list(describe_windows_ids(*ids))};
}

ToolResult handle_sign_keychain_ids(ToolSession&, const Json&) {
  // There is no keychain on this platform, so it never holds an identity.
  return ToolOutputs{identity_list(Json::array())};
}

std::span<const HandlerRow> digital_id_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"sign_id_create", sign_id_create_tool},
      {"sign_windows_ids", handle_sign_windows_ids},
      {"sign_keychain_ids", handle_sign_keychain_ids},
      {"sign_trust", sign_trust_tool},
  };
  return kRows;
}

}  // namespace quirelet::automation
