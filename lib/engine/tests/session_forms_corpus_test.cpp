// Filling fields of real forms through the session: each fill undoes and redoes, and the saved
// file passes qpdf's check and reopens with the value.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "quirelet/engine/engine.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;
using Op = EditOperation;

// Each picked file costs several runs of qpdf, so the number of files is bounded to keep the test
// short.
constexpr std::size_t kFiles = 8;
// This is 4 MiB, or 4194304 bytes. A file of exactly that size is still taken.
constexpr std::uintmax_t kMaxSize = 4 << 20;

// The corpus forms qpdf finds sound, so that any complaint about the saved file is ours.
std::vector<fs::path> sound_form_files() {
  std::vector<fs::path> picked;
  for (const fs::path& file : quirelet::testing::corpus_pdfs()) {
    // Only files directly inside a folder named "forms" count. The cheap tests of folder and size
    // come first, so that qpdf isn't started for files that would be dropped anyway.
    if (file.parent_path().filename() != "forms" || fs::file_size(file) > kMaxSize) continue;
    const auto check =
        quirelet::testing::run_qpdf("--check", quirelet::testing::read_file(file), quirelet::testing::QpdfOutput::None);
    // qpdf also exits with a nonzero code when it has only warnings, so files with mere warnings
    // are left out too.
    if (check.exit_code != 0) continue;
    picked.push_back(file);
    if (picked.size() == kFiles) break;
  }
  return picked;
}

// The first text field a user may type into, without a calculation that would overwrite it.
std::optional<std::string> fillable_text_field(const cos::CosDocument& document) {
  for (const forms::FormField& field : forms::collect_fields(document)) {
    if (field.kind != forms::FieldKind::Text || (field.flags & forms::kFlagReadOnly) != 0) continue;
    // The test types "4217", so a field that holds fewer than four characters can't take it. A
    // field without a length limit passes.
    if (field.has_calculation() || (field.max_len && *field.max_len < 4)) continue;
    return field.name;
  }
  return std::nullopt;
}

std::string value_of(const cos::CosDocument& document, const std::string& name) {
  for (const forms::FormField& field : forms::collect_fields(document)) {
    if (field.name == name) return field.values.empty() ? std::string() : field.values.front();
  }
  return "<none>";
}

TEST(SessionFormsCorpus, AFillUndoesRedoesAndSavesForQpdf) {
  QUIRELET_REQUIRE_CORPUS();
  QUIRELET_REQUIRE_QPDF();
  // Files are skipped when they have no editable document or no suitable field. This count makes
  // the test fail if every file was skipped, where it would otherwise pass without checking
  // anything.
  std::size_t filled = 0;
  for (const fs::path& file : sound_form_files()) {
    SCOPED_TRACE(file.filename().string());
    const base::SharedBytes bytes(quirelet::testing::read_file(file));
    Engine engine;
    engine.clock = [] { return std::uint64_t{1700000000}; };
    const auto id = engine.open_bytes(file.filename().string(), bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().describe();
    const DocumentSession* session = engine.find(*id);
    if (!session->document) continue;
    const auto name = fillable_text_field(*session->document);
    if (!name) continue;
    const std::string before = value_of(*session->document, *name);

    const auto filled_edit = apply_session_edit(engine, *id, Op::FillField{*name, forms::FieldValue::Text{"4217"}});
    ASSERT_TRUE(filled_edit) << *name << ": " << filled_edit.error().describe();
    ASSERT_TRUE(engine.undo(*id));
    // The session is looked up again and its document read afresh, because undo may have put
    // another document in its place.
    EXPECT_EQ(value_of(*engine.find(*id)->document, *name), before);
    EXPECT_TRUE(engine.document_bytes(*id).value().same_block(bytes));
    ASSERT_TRUE(engine.redo(*id));

    const base::SharedBytes saved = engine.document_bytes(*id).value();
    const auto checked = quirelet::testing::run_qpdf("--check", saved.span(), quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(checked.exit_code, 0) << checked.messages;
    // A new engine reads the saved bytes without anything the first session remembers, so the
    // value must come from the file.
    Engine reopened;
    const auto again = reopened.open_bytes("saved.pdf", saved, std::nullopt);
    ASSERT_TRUE(again) << again.error().describe();
    ASSERT_TRUE(reopened.find(*again)->document);
    EXPECT_EQ(value_of(*reopened.find(*again)->document, *name), "4217");
    ++filled;
  }
  EXPECT_GT(filled, 0u);
}

}  // namespace
}  // namespace quirelet::engine
