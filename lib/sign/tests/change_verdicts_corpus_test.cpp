// What later updates changed, judged for signed files of the corpus that other programs wrote:
// second signatures, extension declarations, appearances rewritten in place, validation data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "update_fixture.hpp"

namespace quirelet::sign::test {
namespace {

struct CorpusVerdict {
  std::string file;
  std::string field;
  ChangeVerdict verdict;
};

TEST(ChangeVerdictsCorpus, UpdatesByOtherProgramsAreJudgedByWhatTheyChange) {
  QUIRELET_REQUIRE_CORPUS();
  const std::vector<CorpusVerdict> cases = {
      // A second signature whose update also declares an extension, newly or by filling in the
      // dictionary the signed catalog named, with the version it builds on.
      {"pyhanko_extensions-indirect.pdf", "Sig1", permitted({"form fill", "signature", "metadata"})},
      {"pyhanko_extensions-update-indirect.pdf", "Sig1", permitted({"form fill", "signature", "metadata"})},
      // The second field's appearance stream rewritten in place: harmless while only that field
      // reaches it, not when the catalog reaches it too.
      {"pyhanko_form-update-override-appearance-stream.pdf", "Sig1", permitted({"signature"})},
      {"pyhanko_form-update-override-appearance-stream-ap-indirect.pdf", "Sig1", permitted({"signature"})},
      {"pyhanko_form-update-override-appearance-stream-sneaky.pdf", "Sig1", refused({"other changes"})},
      // The widget lets go of an appearance dictionary that the catalog, or the new trailer,
      // also reaches.
      {"pyhanko_form-update-no-override-appearance-stream-ap-indirect-sneaky.pdf", "Sig1", refused({"other changes"})},
      {"pyhanko_form-update-ap-indirect-sneaky-trailer.pdf", "Sig1", refused({"other changes"})},
      // A desktop signer's second signature, its field made while signing: object streams, the
      // metadata rewritten, a font joining the form's resources.
      {"pyhanko_minimal-signed-twice-second-created.pdf", "Sig1", permitted({"metadata", "signature"})},
      {"pyhanko_minimal-signed-twice-both-created.pdf", "Signature2", permitted({"metadata", "signature"})},
      {"pyhanko_minimal-signed-twice-no-sig-type.pdf", "Sig1", permitted({"signature", "metadata"})},
      // Both fields prepared, the first signing writing the file whole and linearized; the second
      // locks the widget it signs (its flags go from Print to Print and Locked).
      {"pyhanko_minimal-two-fields-signed-twice.pdf", "Sig2", permitted({"metadata", "signature"})},
      {"pyhanko_minimal-two-fields-signed-twice.pdf", "Sig1", ChangeVerdict{}},
      {"pyhanko_pades-lta-dss-indirect-arrs-test.pdf", "Sig1", permitted({"document security store", "signature"})},
  };
  for (const CorpusVerdict& c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = *testing::corpus_dir() / "signed" / c.file;
    ASSERT_TRUE(std::filesystem::exists(path));
    const Bytes8 bytes = testing::read_file(path);
    const auto reports = validate_uncached(load(bytes), bytes, {});
    const SignatureReport* report = find_report(reports, c.field);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->changes, c.verdict) << verdict_text(report->changes);
  }
}

}  // namespace
}  // namespace quirelet::sign::test
