// Damaged, encrypted, signed and XFA files of the corpus opened into engine sessions: the open
// succeeds when the inspection does, with the same pages, and also when only the password the
// object layer recovered satisfies the inspection; a file the object layer refuses opens
// read-only with its reason instead of failing.
#include <gtest/gtest.h>

#include <iostream>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;

TEST(EngineOpenCorpus, OpensWhatInspectionReads) {
  QUIRELET_REQUIRE_CORPUS();
  const fs::path corpus = *quirelet::testing::corpus_dir();
  const auto passwords = quirelet::testing::corpus_passwords();
  std::size_t opened = 0;
  std::size_t read_only = 0;
  std::size_t recovered = 0;
  for (const fs::path& file : quirelet::testing::corpus_pdfs()) {
    const std::string relative = fs::relative(file, corpus).generic_string();
    const std::string folder = relative.substr(0, relative.find('/'));
    if (folder != "damaged" && folder != "encrypted" && folder != "signed" && folder != "xfa") continue;
    SCOPED_TRACE(relative);
    const base::SharedBytes bytes(quirelet::testing::read_file(file));
    std::optional<std::string> password;
    if (const auto known = passwords.find(relative); known != passwords.end()) password = known->second;
    std::optional<std::span<const std::uint8_t>> password_bytes;
    if (password) password_bytes = base::byte_view(*password);
    const auto inspection = render::inspect_document(bytes, password_bytes);

    Engine engine;
    const auto id = engine.open_bytes(file.filename().string(), bytes, password);
    if (!id) {
      ASSERT_FALSE(inspection) << id.error().describe();
      EXPECT_EQ(id.error(), inspection.error());
      continue;
    }
    ++opened;
    const DocumentSession& session = *engine.find(*id);
    if (!inspection) {
      // A password the object layer accepts (as owner) but the inspection does not: the open
      // went on with the user password the security handler recovered.
      ASSERT_EQ(inspection.error().kind, render::InspectErrorKind::WrongPassword);
      ++recovered;
      EXPECT_NE(session.passwords.open, password);
      EXPECT_EQ(session.passwords.owner, password);
      EXPECT_EQ(session.reload_password, session.passwords.open);
    } else if (session.xfa_layout && !session.file_bytes.same_block(bytes)) {
      // A dynamic XFA form was laid out while opening: its pages are the layout's.
      EXPECT_EQ(session.inspection.pages.size(), session.xfa_layout->pages);
    } else {
      EXPECT_EQ(session.inspection.pages.size(), inspection->pages.size());
    }
    EXPECT_NE(session.document.has_value(), session.read_only_reason.has_value());
    if (session.read_only_reason) {
      ++read_only;
      EXPECT_FALSE(session.read_only_reason->empty());
    }
    EXPECT_NE(session.render, nullptr);
    if (!session.inspection.xfa) {
      EXPECT_TRUE(session.notices.empty());
    }
  }
  std::cout << "opened " << opened << " files, " << read_only << " of them read-only, " << recovered
            << " with a recovered user password\n";
}

}  // namespace
}  // namespace quirelet::engine
