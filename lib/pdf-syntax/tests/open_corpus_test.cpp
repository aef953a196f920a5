// Every file of the shared corpus opens, or fails with the error its damage or encryption
// calls for, and the page counts agree with qpdf's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/base/utf.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

struct ManifestRow {
  std::string themes;
  std::string notes;
};

std::map<std::string, ManifestRow> read_manifest(const std::filesystem::path& dir) {
  std::map<std::string, ManifestRow> rows;
  std::ifstream in(dir / "manifest.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream fields(line);
    std::string cell;
    while (std::getline(fields, cell, '\t')) cells.push_back(cell);
    if (cells.size() >= 8) rows[cells[0]] = {cells[5], cells[7]};
  }
  return rows;
}

// What the notes say about opening an encrypted file.
struct PasswordNote {
  enum class Kind : std::uint8_t { NotEncrypted, Known, Unknown, PublicKey } kind = Kind::NotEncrypted;
  std::string password;  // UTF-8 as the notes give it
};

PasswordNote password_note(const ManifestRow& row) {
  PasswordNote note;
  if (row.notes.find("public-key security handler") != std::string::npos) {
    note.kind = PasswordNote::Kind::PublicKey;
    return note;
  }
  if (row.notes.find("encryption=") == std::string::npos) return note;
  constexpr std::string_view kOpens = "password that opens it: \"";
  if (const auto at = row.notes.find(kOpens); at != std::string::npos) {
    const auto start = at + kOpens.size();
    note.kind = PasswordNote::Kind::Known;
    note.password = row.notes.substr(start, row.notes.find('"', start) - start);
  } else if (row.notes.find("opens with empty user password") != std::string::npos) {
    note.kind = PasswordNote::Kind::Known;
  } else {
    note.kind = PasswordNote::Kind::Unknown;
  }
  return note;
}

// The Latin-1 bytes of UTF-8 text, for revisions 2 to 4, whose passwords are bytes in the
// PDFDocEncoding; nothing when a character does not fit.
std::optional<std::string> latin1_of(const std::string& utf8) {
  std::string out;
  bool fits = true;
  base::for_each_code_point(utf8, [&](char32_t c) {
    if (c > 0xFF) fits = false;
    out += static_cast<char>(c);
  });
  if (!fits || out == utf8) return std::nullopt;
  return out;
}

struct QpdfPages {
  int pages = 0;
  bool clean = false;  // qpdf reported no warning
};

// qpdf's page count is the root's /Count, which a damaged tree may contradict.
std::optional<QpdfPages> qpdf_page_count(const std::filesystem::path& path, const std::string& password) {
  const std::string command = "qpdf --show-npages --password-file=- '" + path.string() +
                              "' 2>/dev/null <<'EOF_PASSWORD'\n" + password + "\nEOF_PASSWORD\n";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  char buffer[64] = {};
  const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
  const int status = ::pclose(pipe);
  if (!read || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) return std::nullopt;
  return QpdfPages{std::atoi(buffer), WEXITSTATUS(status) == 0};
}

struct Outcome {
  std::string path;
  ManifestRow row;
  PasswordNote note;
  std::expected<std::size_t, SyntaxOpenError> pages = std::unexpected(SyntaxOpenError::Invalid);
  std::optional<QpdfPages> qpdf;
};

Outcome examine(const std::filesystem::path& dir, const std::filesystem::path& file,
                const std::map<std::string, ManifestRow>& manifest) {
  Outcome outcome;
  outcome.path = std::filesystem::relative(file, dir).string();
  if (const auto row = manifest.find(outcome.path); row != manifest.end()) outcome.row = row->second;
  outcome.note = password_note(outcome.row);
  const base::SharedBytes bytes(testing::read_file(file));
  auto open = [&](const std::string& password) -> std::expected<std::size_t, SyntaxOpenError> {
    auto document = SyntaxDocument::open(bytes, testing::bytes(password));
    if (!document) return std::unexpected(document.error());
    return document->pages().size();
  };
  outcome.pages = open(outcome.note.password);
  if (!outcome.pages && outcome.pages.error() == SyntaxOpenError::WrongPassword) {
    if (const auto latin1 = latin1_of(outcome.note.password)) outcome.pages = open(*latin1);
  }
  outcome.qpdf = qpdf_page_count(file, outcome.note.password);
  return outcome;
}

// Damage by the manifest's account: its tags, qpdf's errors, or poppler refusing the file.
bool is_damaged(const Outcome& outcome) {
  return outcome.row.themes.find("damaged") != std::string::npos ||
         outcome.row.themes.find("pdfinfo-fails") != std::string::npos ||
         outcome.row.notes.find("qpdf --check: ERROR") != std::string::npos;
}

// Files whose listed password or structure cannot open them here, and why.
struct KnownRefusal {
  std::string_view path;
  SyntaxOpenError error;
  std::string_view reason;
};
constexpr KnownRefusal kKnownRefusals[] = {
    {"encrypted/pdfium_bug_424613308.pdf", SyntaxOpenError::Invalid,
     "the table lacks its subsection header and the catalog closes before its /Pages"},
    {"xfa/pdfium_bug_216.pdf", SyntaxOpenError::Invalid,
     "the page-tree root has no /Kids and no dictionary has /Contents: no page can be found"},
};

const KnownRefusal* known_refusal(const std::string& path) {
  for (const KnownRefusal& refusal : kKnownRefusals) {
    if (refusal.path == path) return &refusal;
  }
  return nullptr;
}

TEST(OpenCorpus, EveryFileOpensOrFailsAsItShould) {
  QUIRELET_REQUIRE_CORPUS();
  QUIRELET_REQUIRE_QPDF();
  const auto dir = *testing::corpus_dir();
  const auto manifest = read_manifest(dir);
  const auto files = testing::corpus_pdfs();
  std::vector<Outcome> outcomes(files.size());
  std::atomic<std::size_t> next = 0;
  {
    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
      workers.emplace_back([&] {
        for (std::size_t k = next++; k < files.size(); k = next++) outcomes[k] = examine(dir, files[k], manifest);
      });
    }
  }

  std::map<std::string, int> tally;
  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(o.path);
    using Kind = PasswordNote::Kind;
    tally[o.pages ? "opened" : std::string("failed: ") + std::string(describe(o.pages.error()))]++;
    if (const KnownRefusal* refusal = known_refusal(o.path)) {
      ASSERT_FALSE(o.pages.has_value()) << refusal->reason;
      EXPECT_EQ(o.pages.error(), refusal->error) << refusal->reason;
      continue;
    }
    switch (o.note.kind) {
      case Kind::Known: EXPECT_TRUE(o.pages.has_value()) << "the listed password must open it"; break;
      case Kind::Unknown:
        if (!o.pages) {
          EXPECT_EQ(o.pages.error(), SyntaxOpenError::WrongPassword);
        }
        break;
      case Kind::PublicKey:
        ASSERT_FALSE(o.pages.has_value());
        EXPECT_EQ(o.pages.error(), SyntaxOpenError::UnsupportedEncryption);
        break;
      case Kind::NotEncrypted:
        // A damaged file may fail with any code (encrypted damaged files report theirs);
        // an intact one must open.
        if (!is_damaged(o)) {
          EXPECT_TRUE(o.pages.has_value()) << "an intact file must open";
        }
        break;
    }
    if (o.pages && o.qpdf && static_cast<int>(*o.pages) != o.qpdf->pages) {
      tally["page count differs from qpdf's /Count"]++;
      std::printf("pages differ: %s ours %zu qpdf %d%s\n", o.path.c_str(), *o.pages, o.qpdf->pages,
                  o.qpdf->clean ? "" : " (qpdf warned)");
      // qpdf reports the root's /Count; we count the pages the walk finds. They may differ only
      // where qpdf itself found the file faulty.
      if (o.qpdf->clean && !is_damaged(o)) ADD_FAILURE() << "ours " << *o.pages << ", qpdf " << o.qpdf->pages;
    }
  }
  for (const auto& [what, count] : tally) std::printf("%5d %s\n", count, what.c_str());
}

}  // namespace
}  // namespace quirelet::pdf_syntax
