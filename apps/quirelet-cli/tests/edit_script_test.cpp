// A long `run --script` of edits, undo and redo ends in the same document as the same edits
// applied to the engine directly; qpdf reads both files.
#include <limits>
#include <nlohmann/json.hpp>

#include "program_folder.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using engine::EditOperation;

std::string five_pages() {
  quirelet::testing::PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < 5; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count 5 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 5; ++i) {
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i + 1) + ") Tj ET");
  }
  return pdf.build("/Root 1 0 R");
}

// One step of the script and what the engine is given for it: an edit, or an undo or redo.
struct Step {
  Json call;
  std::optional<EditOperation> edit;
  bool undo = false;
};

Json tool_step(const char* tool, Json args) {
  args["doc"] = 1;
  return Json{{"tool", tool}, {"args", std::move(args)}};
}

std::vector<Step> edit_steps() {
  std::vector<Step> steps;
  for (std::uint64_t i = 0; i < 16; ++i) {
    const std::uint64_t page = i % 5;
    Step rotate{tool_step("page_rotate", {{"degrees", 90}, {"pages", {page + 1}}}),
                EditOperation::RotatePages{{page}, 90}};
    steps.push_back(std::move(rotate));
    if (i % 2 == 0) {
      steps.push_back(Step{tool_step("edit_undo", Json::object()), std::nullopt, true});
      steps.push_back(Step{tool_step("edit_redo", Json::object()), std::nullopt, false});
      continue;
    }
    const std::string title = "Mark " + std::to_string(i);
    Step bookmark{tool_step("bookmark_add", {{"page", page + 1}, {"title", title}}),
                  EditOperation::AddBookmark{{}, title, std::numeric_limits<std::uint64_t>::max(), page}};
    steps.push_back(std::move(bookmark));
    Step move{tool_step("page_move", {{"pages", {1}}, {"to", 6}}), EditOperation::MovePages{{0}, 5}};
    steps.push_back(std::move(move));
  }
  return steps;
}

// What qpdf reads of a file: its pages (with rotation and contents) and its outline.
Json qpdf_view(const std::string& file) {
  const auto shown = quirelet::testing::run_program(
      {"/usr/bin/qpdf", "--json", "--json-key=pages", "--json-key=outlines", "--json-key=pagelabels", file});
  EXPECT_EQ(shown.exit_code, 0) << file;
  return Json::parse(shown.output);
}

using EditScript = ProgramFolder;

TEST_F(EditScript, FiftyStepsMatchTheEngineApplyingTheSameEdits) {
  if (!std::filesystem::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf missing";
  const std::string source = five_pages();
  write("a.pdf", source);
  const std::vector<Step> steps = edit_steps();
  Json script = Json::array({{{"tool", "doc_open"}, {"args", {{"path", "a.pdf"}}}}});
  for (const Step& step : steps) script.push_back(step.call);
  script.push_back({{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", "script.pdf"}, {"full", true}}}});
  ASSERT_EQ(script.size(), 50u);
  const std::string script_file = write("steps.json", script.dump());
  const auto ran = run({"run", "--script", script_file, "--root", folder_.string()});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;

  engine::Engine direct;
  const auto id = direct.open_bytes("a.pdf", base::SharedBytes(quirelet::testing::byte_vector(source)), std::nullopt);
  ASSERT_TRUE(id);
  for (const Step& step : steps) {
    if (step.edit) {
      ASSERT_TRUE(engine::apply_session_edit(direct, *id, *step.edit)) << step.call.dump();
    } else {
      ASSERT_TRUE(step.undo ? direct.undo(*id) : direct.redo(*id)) << step.call.dump();
    }
  }
  const auto bytes = direct.save_rewritten(*id);
  ASSERT_TRUE(bytes);
  write("direct.pdf", std::string_view(reinterpret_cast<const char*>(bytes->span().data()), bytes->size()));

  EXPECT_EQ(quirelet::testing::run_program({"/usr/bin/qpdf", "--check", path("script.pdf")}).exit_code, 0);
  const Json from_script = qpdf_view(path("script.pdf"));
  EXPECT_EQ(from_script, qpdf_view(path("direct.pdf")));
  EXPECT_EQ(from_script["pages"].size(), 5u);
  EXPECT_EQ(from_script["outlines"].size(), 8u);
}

}  // namespace
}  // namespace quirelet::cli
