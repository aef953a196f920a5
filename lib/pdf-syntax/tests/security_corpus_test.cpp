// Every encrypted corpus file whose password the manifest gives opens with the file key qpdf
// derives, and refuses a wrong password; before revision 5 also the owner password.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <string_view>

#include "encrypted_fixture.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

struct KnownPassword {
  std::string password;  // UTF-8 as the manifest writes it; empty for an empty user password
  int revision = 0;
  bool only_attachments = false;  // strings and streams in the clear: the password opens attachments
};

// The manifest rows of encrypted files that open with a password it names.
std::map<std::string, KnownPassword> files_with_known_passwords(const std::filesystem::path& corpus) {
  std::map<std::string, KnownPassword> out;
  std::ifstream manifest(corpus / "manifest.tsv");
  const std::regex opens(R"(password that opens it: "([^"]*)\")");
  const std::regex revision(R"(encryption=R(\d))");
  std::string line;
  while (std::getline(manifest, line)) {
    if (!line.starts_with("encrypted/")) continue;
    const std::string path = line.substr(0, line.find('\t'));
    std::smatch match;
    KnownPassword known;
    if (!std::regex_search(line, match, revision)) continue;  // public-key handlers and the like
    known.revision = std::stoi(match[1]);
    known.only_attachments = line.find("streams clear; file/attachment method") != std::string::npos;
    if (std::regex_search(line, match, opens)) {
      known.password = match[1];
    } else if (line.find("opens with empty user password") == std::string::npos) {
      continue;
    }
    out.emplace(path, std::move(known));
  }
  return out;
}

// Files qpdf opens but this handler refuses, as it must.
struct Refusal {
  std::string_view path;
  SyntaxOpenError code;
  std::string_view why;
};
constexpr Refusal kRefusals[] = {
    {"encrypted/pdfium_bug_424613308.pdf", SyntaxOpenError::Invalid,
     "/UE has 33 bytes; the broken startxref sends the open down the rebuilding road, which "
     "reports that refusal without its code"},
};

std::expected<std::shared_ptr<SyntaxXref>, SyntaxOpenError> open(const base::SharedBytes& file,
                                                                 std::span<const std::uint8_t> password) {
  auto opened = find_startxref(file, password);
  if (opened || opened.error() != SyntaxOpenError::Invalid) return opened;
  if (auto rebuilt = open_with_rebuilt_xref(file, password)) return std::move(*rebuilt);
  return std::unexpected(SyntaxOpenError::Invalid);
}

TEST(SecurityCorpus, KnownPasswordsOpenWithQpdfsKey) {
  QUIRELET_REQUIRE_CORPUS();
  QUIRELET_REQUIRE_QPDF();
  const auto corpus = *testing::corpus_dir();
  const auto files = files_with_known_passwords(corpus);
  ASSERT_FALSE(files.empty());
  for (const auto& [path, known] : files) {
    SCOPED_TRACE(path + " with \"" + known.password + "\"");
    const base::SharedBytes file(testing::read_file(corpus / path));
    const std::string text = testing::text_of(file.span());
    const auto reported = fixture::qpdf_encryption(text, known.password);
    if (!reported) {
      ADD_FAILURE() << "qpdf does not open it";
      continue;
    }
    // Before revision 5, qpdf recovers the user password from /O when the manifest names the
    // owner's; it is stored as bytes, which must open the file as well as the owner password.
    const std::string password = known.revision >= 5 ? known.password : reported->user_password;
    const auto opened = open(file, testing::bytes(password));
    const auto refusal = std::ranges::find(kRefusals, path, &Refusal::path);
    if (refusal != std::end(kRefusals)) {
      SCOPED_TRACE(refusal->why);
      EXPECT_EQ(opened ? -1 : static_cast<int>(opened.error()), static_cast<int>(refusal->code));
      continue;
    }
    if (!opened) {
      ADD_FAILURE() << "open failed with code " << static_cast<int>(opened.error());
      continue;
    }
    const auto& handler = (*opened)->decryptor;
    if (handler == nullptr || handler->kind == HandlerKind::None) {
      ADD_FAILURE() << "opened without decryption";
      continue;
    }
    // A crypt-filter key shorter than 16 bytes is widened with zeros after the check.
    EXPECT_TRUE(testing::to_hex(handler->file_key).starts_with(reported->key)) << testing::to_hex(handler->file_key);

    const auto code_of = [&](std::string_view tried) {
      const auto refused = open(file, testing::bytes(tried));
      return refused ? -1 : static_cast<int>(refused.error());
    };
    const int wrong_password = static_cast<int>(SyntaxOpenError::WrongPassword);
    EXPECT_EQ(code_of("not the password"), wrong_password);
    if (known.revision < 5 && !reported->supplied_is_user) {
      EXPECT_EQ(code_of(known.password), -1) << "the owner password opens it too";
    }
    if (known.only_attachments) {
      EXPECT_EQ(code_of(""), -1) << "the pages need no password";
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
