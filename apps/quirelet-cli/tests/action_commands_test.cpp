// The action wizard tools on the real program: the listing, a built-in action run over a folder
// of copies with its outputs and logs, custom steps and the argument errors.
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using ActionCommands = ProgramFolder;

TEST_F(ActionCommands, ListRunAndCustomSteps) {
  // The folder has to exist before files are written under it.
  std::filesystem::create_directories(folder_ / "in");
  write("in/a.pdf", text_document({"first", "second", "third"}));
  write("in/b.pdf", text_document({"only"}));
  // Two kinds of bad input are used in one run: this file exists but cannot be read as a PDF,
  // while in/missing.pdf, named in the script, is never created.
  write("in/broken.pdf", "not a pdf");
  write("in/flat.pdf", flat_form());
  // The first run names its action in lower case, so the lookup of built-in actions must ignore
  // case. The custom run puts its failing script last and removes hidden information after the
  // title and watermark were set, so that the effect on both can be seen. The run with no steps
  // and no paths is a valid request, not an error.
  const std::string script = write("steps.json", R"([{"tool": "action_list", "args": {}},
    {"tool": "action_run", "args": {"action": "add page numbers", "folder": "out",
                                    "paths": ["in/a.pdf", "in/missing.pdf", "in/broken.pdf", "in/b.pdf"]}},
    {"tool": "action_run", "args": {"steps": [{"step": "set_title", "arg": "Confidential report"},
                                              {"step": "add_watermark", "arg": "DRAFT"},
                                              {"step": "recognize_text", "arg": "dropped"},
                                              {"step": "remove_hidden_information"},
                                              {"step": "run_javascript", "arg": "console.println('checked');"},
                                              {"step": "run_javascript", "arg": "throw new Error('stop here');"}],
                                    "folder": "custom", "paths": ["in/a.pdf"]}},
    {"tool": "action_run", "args": {"action": "Optimize Scanned Documents", "folder": "small", "paths": ["in/b.pdf"]}},
    {"tool": "action_run", "args": {"steps": [], "folder": "none", "paths": []}},
    {"tool": "action_run", "args": {"steps": [{"step": "detect_form_fields"}], "folder": "fields",
                                    "paths": ["in/flat.pdf"]}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  // The exit code is 0 even though two of the inputs fail: a file's failure is recorded in its own
  // entry and does not fail the step or the script.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 6u) << run.out;

  const Json& listed = steps[0];
  ASSERT_EQ(listed.at("actions").size(), 5u);
  EXPECT_EQ(listed.at("actions").at(0).at("name"), "Prepare for Distribution");
  // The markers in the footer text are filled in on each page: on the first of three pages "Page
  // <<1>> of <<n>>" becomes "Page 1 of 3", which is looked for further down.
  EXPECT_EQ(listed.at("actions").at(2).at("steps"),
            Json::parse(R"([{"arg": "Page <<1>> of <<n>>", "step": "add_footer"}])"));
  // A step without an argument has an explicit null here, so a reader of the listing finds the key
  // in either case.
  EXPECT_EQ(listed.at("actions").at(0).at("steps").at(0).at("arg"), nullptr);
  ASSERT_EQ(listed.at("steps").size(), 12u);
  // Positions are checked as well as names, so reordering the step list or inserting into it
  // changes this result.
  EXPECT_EQ(listed.at("steps").at(7).at("step"), "add_header");
  EXPECT_EQ(listed.at("steps").at(8).at("step"), "add_footer");
  EXPECT_EQ(listed.at("steps").at(11),
            Json::parse(R"({"label": "Run a JavaScript", "step": "run_javascript", "takes_arg": true})"));

  const Json& numbered = steps[1];
  // The result carries the action's own spelling, not the lower-case one the script used.
  EXPECT_EQ(numbered.at("action"), "Add Page Numbers");
  const Json& files = numbered.at("files");
  // There is one entry per input in the order of "paths", failed ones included, so files[3] is
  // b.pdf and shows that the run went on after the two failures.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].at("log"), Json::array({"Add footer"}));
  EXPECT_EQ(files[1].at("path"), "in/missing.pdf");
  EXPECT_TRUE(files[1].contains("error"));
  EXPECT_NE(files[2].at("error").get<std::string>().find("the file is not a readable PDF"), std::string::npos);
  EXPECT_EQ(files[3].at("log"), Json::array({"Add footer"}));
  const std::string a = path("out/a.pdf");
  EXPECT_TRUE(qpdf_checks(a));
  const std::vector<std::string> pages = pdftotext_pages(a);
  ASSERT_EQ(pages.size(), 3u);
  // The first and last pages together show that the number advances while the total stays the
  // same.
  EXPECT_NE(pages[0].find("Page 1 of 3"), std::string::npos) << pages[0];
  EXPECT_NE(pages[2].find("Page 3 of 3"), std::string::npos) << pages[2];

  const Json& custom = steps[2];
  // A run given by steps has no name of its own and is reported under this one.
  EXPECT_EQ(custom.at("action"), "Custom");
  const Json& log = custom.at("files").at(0).at("log");
  // Six steps give six entries. The last script throws, yet it has an entry too, so the log can be
  // matched to the steps by position.
  ASSERT_EQ(log.size(), 6u) << log.dump();
  EXPECT_EQ(log[0], "Set document title");
  EXPECT_EQ(log[1], "Add watermark");
  EXPECT_EQ(log[2], "Recognize text: 0 words");
  EXPECT_EQ(log[3], "Remove hidden information");
  EXPECT_EQ(log[4], "Run a JavaScript");
  // A script that reports an error does not stop the run; its error is logged.
  EXPECT_TRUE(log[5].get<std::string>().starts_with("Run a JavaScript: ")) << log[5];
  // Only the thrown text is looked for, so the wording the script engine puts around it may vary.
  EXPECT_NE(log[5].get<std::string>().find("stop here"), std::string::npos) << log[5];
  // Removing hidden information took the title set before it, as metadata.
  EXPECT_EQ(pdfinfo_facts(path("custom/a.pdf")).title, "");
  // The watermark was also added before the hidden information was removed, but unlike the title
  // it must survive. Its /QZMark entry is looked for in qpdf's description of the objects.
  const auto objects =
      quirelet::testing::run_program({"/usr/bin/qpdf", "--json=1", "--json-key=objects", path("custom/a.pdf")});
  EXPECT_NE(objects.output.find("\"/QZMark\": \"/Watermark\""), std::string::npos);

  const Json& small = steps[3].at("files").at(0).at("log");
  ASSERT_EQ(small.size(), 2u) << small.dump();
  EXPECT_EQ(small[0], "Recognize text: 0 words");
  // Only the start of the entry is pinned; the rest of the line is left open.
  EXPECT_TRUE(small[1].get<std::string>().starts_with("Reduce file size: ")) << small[1];
  EXPECT_TRUE(qpdf_checks(path("small/b.pdf")));

  EXPECT_EQ(steps[4].at("files"), Json::array());
  // The output folder is created even when there is nothing to put into it.
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "none"));

  EXPECT_EQ(steps[5].at("files").at(0).at("log"), Json::array({"Detect form fields: 3"}));
  EXPECT_TRUE(qpdf_checks(path("fields/flat.pdf")));
}

// Two inputs of one file name from different folders: neither output takes the other's place.
TEST_F(ActionCommands, InputsOfOneNameKeepTheirOwnOutputs) {
  std::filesystem::create_directories(folder_ / "x");
  std::filesystem::create_directories(folder_ / "y");
  // The two inputs differ in page count, three against one, so the counts read back at the end
  // tell which input each output came from.
  write("x/report.pdf", text_document({"first", "second", "third"}));
  write("y/report.pdf", text_document({"only"}));
  const std::string script = write("steps.json", R"([{"tool": "action_run", "args": {"action": "Add Page Numbers",
      "folder": "out", "paths": ["x/report.pdf", "y/report.pdf"]}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 1u) << run.out;
  const Json& files = steps[0].at("files");
  ASSERT_EQ(files.size(), 2u);
  // The first input keeps its plain name and the second gets a number before the extension. Only
  // the ends of the paths are compared, so the folder in front does not matter.
  EXPECT_TRUE(files[0].at("output").get<std::string>().ends_with("out/report.pdf")) << files[0];
  EXPECT_TRUE(files[1].at("output").get<std::string>().ends_with("out/report (2).pdf")) << files[1];
  EXPECT_EQ(pdftotext_pages(path("out/report.pdf")).size(), 3u);
  EXPECT_EQ(pdftotext_pages(path("out/report (2).pdf")).size(), 1u);
}

TEST_F(ActionCommands, ArgumentErrors) {
  // Each entry holds only the arguments; the loop wraps them in a script of one step. Step names
  // are matched exactly, so "Add_watermark" is unknown, although action names ignore case. An
  // entry that is a bare string instead of an object has no step name to show, so its message ends
  // after "unknown step ".
  const std::vector<std::pair<std::string, std::string>> failures = {
      {R"({"action": 3, "folder": "o", "paths": []})", "action must be a string"},
      {R"({"action": "Nope", "folder": "o", "paths": []})", "no built-in action Nope"},
      {R"({"folder": "o", "paths": []})", "give action or steps"},
      {R"({"steps": [{"step": "Add_watermark"}], "folder": "o", "paths": []})", "unknown step Add_watermark"},
      {R"({"steps": ["sanitize"], "folder": "o", "paths": []})", "unknown step "},
      {R"({"steps": [], "paths": []})", "action_run: missing argument folder"},
      // A folder that cannot be made is reported by the file system's own text.
      {R"({"steps": [], "folder": "plain.txt/o", "paths": []})", "Not a directory"},
  };
  // This must be a regular file before the loop runs: creating plain.txt/o then fails because its
  // parent is not a folder.
  write("plain.txt", "not a folder");
  for (const auto& [args, message] : failures) {
    const std::string script = write("bad.json", R"([{"tool": "action_run", "args": )" + args + "}]");
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << args;
    // The whole error output is compared, newline included, so nothing else may be printed. In the
    // missing-folder case the tool's name appears twice, once from the step prefix and once from
    // the message itself.
    EXPECT_EQ(result.err, "Vellumor-cli: step 1 (action_run): " + message + "\n");
  }
  // A malformed steps list is not read when the action is named.
  const std::string named = write("named.json", R"([{"tool": "action_run",
      "args": {"action": "Sanitize Documents", "steps": 7, "folder": "o", "paths": []}}])");
  const auto result = run({"run", "--script", named, "--root", folder_.string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

}  // namespace
}  // namespace quirelet::cli
