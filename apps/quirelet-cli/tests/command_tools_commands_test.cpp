// The window's commands run by id through `run`: a batch of page commands changes the saved file
// as the page tools would, and the listing names the tools that carry them.
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using CommandTools = ProgramFolder;

TEST_F(CommandTools, BatchOfCommandsEditsAndSavesTheDocument) {
  write("in.pdf", text_document({"one", "two", "three"}));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "command_list", "args": {"doc": 1, "filter": "rotate pages clockwise"}},
    {"tool": "command_batch", "args": {"steps": [
      {"id": "page.rotate", "params": {"doc": 1, "degrees": 90, "pages": [2], "colour": "red"}},
      {"id": "page.delete", "params": {"doc": 1, "pages": [3]}}]}},
    {"tool": "command_list", "args": {"doc": 1, "filter": "edit.undo"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 5u) << run.out;

  const auto& listed = steps[1].at("commands");
  ASSERT_EQ(listed.size(), 1u) << listed.dump();
  EXPECT_EQ(listed[0].at("id"), "page.rotate");
  EXPECT_EQ(listed[0].at("tool"), "page_rotate");
  EXPECT_EQ(listed[0].at("enabled"), true);

  const auto& batch = steps[2];
  EXPECT_EQ(batch.at("completed"), 2);
  EXPECT_EQ(batch.at("failed"), 0);
  EXPECT_EQ(batch.at("results").at(0).at("result").at("warnings").at(0),
            "unknown param colour for page.rotate (accepted: degrees, doc, orientation, pages, subset)");
  EXPECT_EQ(steps[3].at("commands").at(0).at("label"), "Undo Delete page");

  EXPECT_TRUE(qpdf_checks(path("out.pdf")));
  const PdfFacts facts = pdfinfo_facts(path("out.pdf"));
  EXPECT_EQ(facts.rotations, (std::vector<int>{0, 90}));
  EXPECT_EQ(pdftotext_pages(path("out.pdf")), (std::vector<std::string>{"one", "two"}));
}

// The filter is lower-cased with the full Unicode rules: the Kelvin sign is a k, so "\u212Aeyboard"
// finds the keyboard-shortcuts command; a filter that lower-cases to nothing listed finds none.
TEST_F(CommandTools, FilterIsLowerCasedForEveryScript) {
  const std::string script = write("steps.json", R"([{"tool": "command_list", "args": {"filter": "\u212Aeyboard"}},
    {"tool": "command_list", "args": {"filter": "\u0130"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 2u) << run.out;
  const auto& listed = steps[0].at("commands");
  ASSERT_EQ(listed.size(), 1u) << listed.dump();
  EXPECT_EQ(listed[0].at("id"), "help.shortcuts");
  EXPECT_EQ(steps[1].at("commands").size(), 0u);
}

}  // namespace
}  // namespace quirelet::cli
