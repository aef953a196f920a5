#pragma once
// Encrypted files made by qpdf from a small plain file, and the few values the security tests
// need from them. The extraction relies on the way qpdf writes: one "N 0 obj" per object,
// binary strings in hexadecimal, the encryption dictionary's /CF as its first entry and
// uncompressed streams when asked for them. It reads nothing else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/pdf-syntax/security.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax::fixture {

inline constexpr std::string_view kPlainTitle = "Secret title";
inline constexpr std::string_view kPlainContent = "BT /F1 12 Tf (Hi) Tj ET";

inline std::string plain_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  pdf.add_stream("", kPlainContent);
  pdf.add("<< /Title (" + std::string(kPlainTitle) + ") >>");
  return pdf.build("/Root 1 0 R /Info 5 0 R");
}

// qpdf's encryption of the plain file; `options` are the key length and its options, e.g.
// "128 --use-aes=y". Empty when qpdf failed.
inline std::string encrypt_with_qpdf(std::string_view user, std::string_view owner, std::string_view options) {
  // RC4 counts as weak crypto in qpdf; the option is harmless for AES. A fixed file identifier
  // and AES vector make the file the same on every run: qpdf writes a string in hexadecimal or
  // as a literal by how its encrypted bytes look, and the extraction below reads hexadecimal.
  const std::string args = "--static-id --static-aes-iv --allow-weak-crypto --compress-streams=n --encrypt '" +
                           std::string(user) + "' '" + std::string(owner) + "' " + std::string(options) + " --";
  const std::string plain = plain_pdf();
  const auto run = testing::run_qpdf(args, testing::bytes(plain));
  if (run.exit_code != 0) return {};
  return testing::text_of(run.output);
}

// What qpdf reports about an encrypted file opened with `password`: the file key in
// lower-case hexadecimal, the user password it recovers (as stored, before revision 5) and
// whether the password given was the user password.
struct QpdfEncryption {
  std::string key;
  std::string user_password;
  bool supplied_is_user = false;
};
inline std::optional<QpdfEncryption> qpdf_encryption(std::string_view file, std::string_view password) {
  const auto run =
      testing::run_qpdf("--show-encryption --show-encryption-key --password='" + std::string(password) + "'",
                        testing::bytes(file), testing::QpdfOutput::None);
  if (run.exit_code != 0 && run.exit_code != 3) return std::nullopt;  // 3: warnings only
  const auto line_after = [&](std::string_view label) -> std::optional<std::string> {
    const std::size_t at = run.messages.find(label);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t start = at + label.size();
    return run.messages.substr(start, run.messages.find('\n', start) - start);
  };
  const auto key = line_after("Encryption key = ");
  if (!key || key->empty()) return std::nullopt;
  return QpdfEncryption{*key, line_after("User password = ").value_or(""),
                        run.messages.find("Supplied password is user password") != std::string::npos};
}

inline std::string qpdf_file_key(std::string_view file, std::string_view password) {
  const auto reported = qpdf_encryption(file, password);
  return reported ? reported->key : std::string();
}

// The body of the first object whose text holds `marker`, with its object number.
struct FoundObject {
  std::uint32_t number = 0;
  std::string_view body;
};
inline std::optional<FoundObject> find_object(std::string_view file, std::string_view marker) {
  for (std::size_t at = file.find(" 0 obj"); at != std::string_view::npos; at = file.find(" 0 obj", at + 1)) {
    const std::size_t line = file.rfind('\n', at) + 1;
    const std::size_t end = file.find("endobj", at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view body = file.substr(at + 6, end - at - 6);
    if (body.find(marker) != std::string_view::npos)
      return FoundObject{static_cast<std::uint32_t>(std::stoul(std::string(file.substr(line, at - line)))), body};
  }
  return std::nullopt;
}

// The text after "<key> " up to the next space or delimiter.
inline std::optional<std::string> token_after(std::string_view dict, std::string_view key) {
  const std::size_t at = dict.find(std::string(key) + " ");
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t start = at + key.size() + 1;
  if (dict[start] == '/') ++start;
  const std::size_t end = dict.find_first_of(" />]<", start);
  return std::string(dict.substr(start, end - start));
}

inline std::optional<std::vector<std::uint8_t>> hex_after(std::string_view dict, std::string_view key) {
  const std::size_t at = dict.find(std::string(key) + " <");
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size() + 2;
  return testing::from_hex(dict.substr(start, dict.find('>', start) - start));
}

struct EncryptedFile {
  std::string bytes;
  EncryptionEntries entries;
  std::vector<std::uint8_t> file_id;
  std::uint32_t info_number = 0;
  std::vector<std::uint8_t> encrypted_title;
  std::uint32_t content_number = 0;
  std::vector<std::uint8_t> encrypted_content;
};

inline EncryptionEntries read_entries(std::string_view dict) {
  EncryptionEntries e;
  // /CF is written first; its sub-dictionaries are read alone and kept out of the top-level
  // lookups, where their /Length would shadow the dictionary's own.
  if (dict.find("/CF << ") != std::string_view::npos) {
    const std::size_t cf_start = dict.find("/CF << ") + 7;
    const std::size_t cf_end = dict.find(">> >>", cf_start) + 5;
    std::string_view cf = dict.substr(cf_start, cf_end - cf_start);
    for (std::size_t at = cf.find('/'); at != std::string_view::npos && at < cf.size();) {
      const std::size_t name_end = cf.find(' ', at);
      const std::size_t sub_end = cf.find(">>", name_end);
      const std::string name(cf.substr(at + 1, name_end - at - 1));
      if (const auto cfm = token_after(cf.substr(name_end, sub_end - name_end), "/CFM")) {
        if (const auto method = crypt_method_from_cfm(*cfm)) e.crypt_filters.push_back({name, *method});
      }
      at = cf.find('/', sub_end);
    }
    dict = dict.substr(cf_end);
  }
  e.filter = token_after(dict, "/Filter");
  if (const auto v = token_after(dict, "/V")) e.v = static_cast<std::uint8_t>(std::stoi(*v));
  if (const auto r = token_after(dict, "/R")) e.r = static_cast<std::uint8_t>(std::stoi(*r));
  if (const auto length = token_after(dict, "/Length")) e.length = static_cast<std::uint16_t>(std::stoi(*length));
  if (const auto p = token_after(dict, "/P")) e.p = static_cast<std::int32_t>(std::stol(*p));
  if (const auto metadata = token_after(dict, "/EncryptMetadata")) e.encrypt_metadata = *metadata != "false";
  e.o = hex_after(dict, "/O");
  e.u = hex_after(dict, "/U");
  e.oe = hex_after(dict, "/OE");
  e.ue = hex_after(dict, "/UE");
  e.stm_f = token_after(dict, "/StmF");
  e.str_f = token_after(dict, "/StrF");
  return e;
}

// Nothing when qpdf failed or wrote something this extraction does not know.
inline std::optional<EncryptedFile> read_encrypted(std::string bytes) {
  if (bytes.empty()) return std::nullopt;
  EncryptedFile f;
  f.bytes = std::move(bytes);
  const std::string_view file = f.bytes;
  const std::size_t trailer = file.rfind("trailer");
  if (trailer == std::string_view::npos) return std::nullopt;
  const std::string_view trailer_dict = file.substr(trailer);
  const std::size_t id = trailer_dict.find("/ID [<");
  if (id != std::string_view::npos)
    f.file_id = testing::from_hex(trailer_dict.substr(id + 6, trailer_dict.find('>', id) - id - 6));

  const auto encrypt = find_object(file, "/Filter /Standard");
  const auto info = find_object(file, "/Title <");
  const auto content = find_object(file, "stream\n");
  if (!encrypt || !info || !content) return std::nullopt;
  f.entries = read_entries(encrypt->body);
  f.info_number = info->number;
  f.encrypted_title = *hex_after(info->body, "/Title");
  f.content_number = content->number;
  const auto length = token_after(content->body, "/Length");
  const std::size_t data = content->body.find("stream\n") + 7;
  if (!length) return std::nullopt;
  const auto raw = content->body.substr(data, std::stoul(*length));
  f.encrypted_content.assign(raw.begin(), raw.end());
  return f;
}

}  // namespace quirelet::pdf_syntax::fixture
