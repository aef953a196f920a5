// Signed files of the corpus validated by the engine again and again with the session's cache:
// after a change of the trusted certificates, an edit, its undo and its redo, the reports equal
// those of a validation that starts with nothing cached.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "quirelet/engine/engine.hpp"
#include "quirelet/sign/signature_validation.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

std::vector<sign::SignatureReport> validated_afresh(const Engine& engine, const DocumentSession& session) {
  sign::ValidationCache cache;
  return sign::validate_signatures(*session.document, session.file_bytes.span(), engine.trusted_certificates(), cache);
}

TEST(SessionSignaturesCorpus, RevalidatingWithTheSessionCacheGivesTheReportsOfAFreshValidation) {
  QUIRELET_REQUIRE_CORPUS();
  std::size_t checked = 0;
  for (const char* name : {"signed/pdfium_two_signatures.pdf", "signed/pyhanko_minimal-signed-twice-both-created.pdf",
                           "signed/pyhanko_pades-lta-dss-indirect-arrs-test.pdf"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = *quirelet::testing::corpus_dir() / name;
    if (!std::filesystem::exists(path)) continue;
    Engine engine;
    engine.clock = [] { return std::uint64_t{1700000000}; };
    const auto id = engine.open_bytes(path.filename().string(), base::SharedBytes(quirelet::testing::read_file(path)),
                                      std::nullopt);
    ASSERT_TRUE(id) << id.error().describe();
    const DocumentSession* session = engine.find(*id);
    ASSERT_TRUE(session->document);
    const auto opened = session->features.signatures;
    ASSERT_FALSE(opened->empty());
    EXPECT_EQ(*opened, validated_afresh(engine, *session));

    engine.set_trusted_certificates({});
    EXPECT_NE(session->features.signatures, opened);
    EXPECT_EQ(*session->features.signatures, *opened);

    ASSERT_TRUE(apply_session_edit(engine, *id, Op::SetInfoEntry{"Title", "Checked again"}));
    session = engine.find(*id);
    const auto edited = session->features.signatures;
    EXPECT_EQ(*edited, validated_afresh(engine, *session));

    ASSERT_TRUE(engine.undo(*id));
    EXPECT_EQ(*engine.find(*id)->features.signatures, *opened);
    ASSERT_TRUE(engine.redo(*id));
    EXPECT_EQ(*engine.find(*id)->features.signatures, *edited);
    ++checked;
  }
  EXPECT_GT(checked, 0U);
}

}  // namespace
}  // namespace quirelet::engine
