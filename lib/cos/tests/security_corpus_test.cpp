// Every encrypted corpus file with a known password opens with it and refuses a wrong one; its
// first page content decrypts to what qpdf decrypts it to.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {

using testing::bytes;

// What the manifest says about opening one file.
struct Expectation {
  std::optional<std::string> password;        // absent: opens with the empty user password
  std::optional<std::string> owner_password;  // when the notes name it
  bool public_key = false;
  bool password_unknown = false;
  // Strings and streams are stored in the clear: the password only opens the attachments.
  bool only_attachments = false;
};

std::map<std::string, Expectation> encrypted_files(const std::filesystem::path& corpus) {
  std::map<std::string, Expectation> out;
  std::ifstream manifest(corpus / "manifest.tsv");
  const std::regex opens(R"(password that opens it: "([^"]*)\")");
  const std::regex owner(R"(owner pw "([^"]*)\")");
  std::string line;
  while (std::getline(manifest, line)) {
    if (!line.starts_with("encrypted/")) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() < 8) continue;
    const std::string& notes = fields[7];
    Expectation e;
    std::smatch match;
    if (std::regex_search(notes, match, opens)) e.password = match[1];
    if (std::regex_search(notes, match, owner)) e.owner_password = match[1];
    e.public_key = notes.find("public-key security handler") != std::string::npos;
    e.password_unknown = notes.find("password not found by us") != std::string::npos;
    e.only_attachments = notes.find("streams clear; file/attachment method") != std::string::npos;
    if (!e.password && !e.public_key && !e.password_unknown &&
        notes.find("opens with empty user password") == std::string::npos)
      continue;  // nothing said about opening it
    out.emplace(fields[0], std::move(e));
  }
  return out;
}

std::expected<CosDocument, CosError> open(const std::filesystem::path& path, std::optional<std::string_view> password) {
  std::optional<std::span<const std::uint8_t>> given;
  if (password) given = bytes(*password);
  return load_document(SharedBytes(testing::read_file(path)), given, kMaxDocumentDecodeLimit);
}

// The object number of the first page's first content stream, found through the page tree.
std::optional<std::uint32_t> first_content_number(const CosDocument& document) {
  const auto root = document.root_id();
  if (!root) return std::nullopt;
  ObjectRef node = document.get_object(root->number);
  const CosObject* next = node->dictionary_of() ? node->dictionary_of()->get("Pages") : nullptr;
  for (int depth = 0; next != nullptr && depth < 32; ++depth) {
    node = document.resolve(*next);
    const CosDictionary* dict = node->dictionary_of();
    if (dict == nullptr) return std::nullopt;
    if (const CosObject* kids = dict->get("Kids")) {
      const CosArray* array = kids->as_array();
      next = array != nullptr && !array->empty() ? &array->front() : nullptr;
      continue;
    }
    const CosObject* contents = dict->get("Contents");
    if (contents != nullptr && contents->as_array() && !contents->as_array()->empty())
      contents = &contents->as_array()->front();
    const ObjectId* id = contents != nullptr ? contents->as_reference() : nullptr;
    return id ? std::optional<std::uint32_t>(id->number) : std::nullopt;
  }
  return std::nullopt;
}

// Returns whether qpdf gave something to compare with.
bool expect_content_as_qpdf_reads_it(const CosDocument& document, const std::filesystem::path& path,
                                     const std::optional<std::string>& password) {
  const auto number = first_content_number(document);
  if (!number) return false;
  const ObjectRef stream = document.get_object(*number);
  if (stream->as_stream() == nullptr) {
    ADD_FAILURE() << "object " << *number << " is no stream";
    return false;
  }
  const auto ours = stream->as_stream()->decode(kMaxDocumentDecodeLimit);
  if (!ours) {
    ADD_FAILURE() << ours.error().describe();
    return false;
  }
  const std::string command = "qpdf --password='" + password.value_or("") +
                              "' --show-object=" + std::to_string(*number) + " --filtered-stream-data '" +
                              path.string() + "' 2>/dev/null";
  const testing::ProgramResult run = testing::run_shell(command);
  if (run.exit_code != 0) return false;  // qpdf cannot decode it either; nothing to compare
  const std::string& theirs = run.output;
  EXPECT_EQ(testing::text_of(*ours), theirs) << "object " << *number;
  return true;
}

// Files whose /U matches the empty password once a crypt filter /Length of 5 or 6 is read as a
// byte count, although the manifest found no password (other readers take it as bits).
const std::set<std::string, std::less<>> kOpenDespiteUnknownPassword = {"encrypted/pdfjs_issue19484_1.pdf",
                                                                        "encrypted/pdfjs_issue19484_2.pdf"};

TEST(EncryptedCorpus, OpensWithKnownPasswords) {
  QUIRELET_REQUIRE_CORPUS();
  const auto corpus = *testing::corpus_dir();
  const auto files = encrypted_files(corpus);
  ASSERT_FALSE(files.empty());
  std::size_t compared = 0;
  for (const auto& [name, e] : files) {
    SCOPED_TRACE(name);
    const auto path = corpus / name;
    if (e.public_key) {
      const auto refused = open(path, std::nullopt);
      ASSERT_FALSE(refused.has_value());
      EXPECT_EQ(refused.error().describe(),
                "unsupported security: unsupported security handler: /Filter /Adobe.PubSec");
      continue;
    }
    if (e.password_unknown && kOpenDespiteUnknownPassword.contains(name)) {
      const auto opened = open(path, std::nullopt);
      ASSERT_TRUE(opened.has_value()) << opened.error().describe();
      EXPECT_TRUE(opened->security()->opened_as_user);
      continue;
    }
    if (e.password_unknown) {
      const auto refused = open(path, std::nullopt);
      ASSERT_FALSE(refused.has_value());
      EXPECT_EQ(refused.error().kind, CosErrorKind::PasswordRequired);
      continue;
    }
    const auto opened = open(path, e.password ? std::optional<std::string_view>(*e.password) : std::nullopt);
    ASSERT_TRUE(opened.has_value()) << opened.error().describe();
    ASSERT_NE(opened->security(), nullptr);
    if (testing::qpdf_available() && expect_content_as_qpdf_reads_it(*opened, path, e.password)) ++compared;

    EXPECT_FALSE(opened->security()->embedded_files_locked);
    const auto wrong = open(path, "not the password");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().kind, CosErrorKind::WrongPassword);

    if (e.only_attachments) {
      // Opened without it, the pages read as they do with it; only the attachments stay locked.
      const auto without = open(path, std::nullopt);
      ASSERT_TRUE(without.has_value()) << without.error().describe();
      EXPECT_TRUE(without->security()->embedded_files_locked);
      if (testing::qpdf_available()) expect_content_as_qpdf_reads_it(*without, path, e.password);
    }

    if (e.owner_password) {
      const auto as_owner = open(path, *e.owner_password);
      ASSERT_TRUE(as_owner.has_value()) << as_owner.error().describe();
      EXPECT_FALSE(as_owner->security()->opened_as_user);
      EXPECT_EQ(as_owner->security()->file_key, opened->security()->file_key);
    }
  }
  // Most files have a first page whose content qpdf decrypts too.
  if (testing::qpdf_available()) {
    EXPECT_GE(compared, files.size() / 2);
  }
}

// Passwords that only open after SASLprep, or whose Latin-1 form is what counts.
TEST(EncryptedCorpus, UnicodePasswords) {
  QUIRELET_REQUIRE_CORPUS();
  const auto corpus = *testing::corpus_dir();
  struct Case {
    std::string_view file, password;
    bool opens;
  };
  const Case cases[] = {
      {"encrypted/pdfjs_saslprep-r6.pdf", "S\u00AASL\u00ADprep", true},
      {"encrypted/pdfjs_saslprep-r6.pdf", "SaSLprep", true},
      {"encrypted/pdfjs_issue21579.pdf", "p\u00e4ssw\u00f6rt", true},
      {"encrypted/pdfium_encrypted_hello_world_r2.pdf", "\u00e2ge", true},
      {"encrypted/pdfium_encrypted_hello_world_r3.pdf", "\u00e2ge", true},
      {"encrypted/pdfium_encrypted_hello_world_r3.pdf", "age", false},
      {"encrypted/pdfjs_issue6010_2.pdf", "\u00e6\u00f8\u00e5", true},
      // SASLprep normalises with the Unicode 3.2 tables: U+2F874 does not become U+5F53.
      {"encrypted/safedocs_Unicode_unicode-test-U2F874-wrong.pdf", "Password\U0002F874!", false},
      {"encrypted/safedocs_Unicode_unicode-test-U2F874-wrong.pdf", "Password\u5F53!", true},
      {"encrypted/safedocs_Unicode_unicode-corrigendum5-unicode32-twice.pdf", "\uAC00\u0323\u0300", true},
      {"encrypted/safedocs_Unicode_unicode-corrigendum5-unicode32-twice.pdf", "\uAC00\u0300\u0323", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " with " + std::string(c.password));
    const auto opened = open(corpus / c.file, c.password);
    EXPECT_EQ(opened.has_value(), c.opens) << (opened ? "" : opened.error().describe());
  }
}

}  // namespace
}  // namespace quirelet::cos
