// The command line as a careful tool reads it, run as the real program: words it does not know
// are refused, an option is not given twice, "--name=value" and "--" mean what they mean
// elsewhere, "--out -" names no file, file names that are not UTF-8 survive, values that cannot
// be right are refused, and pages are named as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "pdf_oracles.hpp"
#include "program_folder.hpp"
#include "quirelet/platform/loopback_socket.hpp"
#include "quirelet/testing/testing.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using quirelet::testing::ProgramStreams;

// A case: the words, the exit status, and text the standard error must hold ("" for none).
struct Case {
  std::vector<std::string> words;
  int status;
  std::string err;
};

class CommandLine : public ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    two = write("two.pdf", text_document({"First", "Second"}));
  }

  static void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::string shown;
      for (const std::string& word : c.words) shown += word + " ";
      SCOPED_TRACE(shown);
      const ProgramStreams got = run(c.words);
      EXPECT_EQ(got.exit_code, c.status) << got.err;
      if (c.err.empty()) {
        EXPECT_EQ(got.err.find("Vellumor-cli: "), std::string::npos) << got.err;
      } else {
        EXPECT_NE(got.err.find(c.err), std::string::npos) << got.err;
      }
    }
  }

  std::string two;
};

TEST_F(CommandLine, WordsACommandDoesNotKnowAreRefused) {
  const std::string png = path("a.png");
  expect_cases({
      {{"render", two, "--pgae", "2", "--out", png}, 1, "render: unknown option --pgae (expected one of: --out,"},
      {{"render", two, "-p", "2", "--out", png}, 1, "render: unknown option -p "},
      {{"render", two, "--page=2x", "--out", png}, 1, "bad --page"},
      {{"text", two, "--pgae=2"}, 1, "text: unknown option --pgae "},
      {{"info", two, "--help=me"}, 1, "info: unknown option --help "},
      {{"split", two, "--every", "1", "--outdir", path("parts")}, 1, "split: unknown option --outdir"},
      {{"combine", two, two, "--ot", path("x.pdf")}, 1, "combine: unknown option --ot"},
      {{"extract", two, "--page", "1", "--out", path("x.pdf")}, 1, "extract: unknown option --page "},
      {{"run", "doc_open", "--outt", png}, 1, "run: unknown option --outt"},
      {{"info", two, two}, 1, "info: unexpected argument " + two + " (one input file, then options)"},
      {{"info", two, "--password"}, 1, "info: --password needs a value"},
      {{"render", two, "--out", png, "--page"}, 1, "render: --page needs a value"},
  });
  EXPECT_FALSE(fs::exists(png));
  EXPECT_FALSE(fs::exists(path("parts")));
  EXPECT_FALSE(fs::exists(path("x.pdf")));
}

// Of two values of one option, one would be dropped: a typo would become a wrong result reported
// as success. Only the page operations of edit are meant to be repeated.
TEST_F(CommandLine, AnOptionGivenTwiceIsRefused) {
  const std::string png = path("a.png");
  expect_cases({
      {{"text", two, "--page", "2", "--page", "3"}, 1, "Vellumor-cli: text: --page given twice\n"},
      {{"text", two, "--page=2", "--page", "2"}, 1, "text: --page given twice"},
      {{"render", two, "--out", png, "--out", path("b.png")}, 1, "render: --out given twice"},
      {{"render", two, "--out", png, "--dpi", "72", "--dpi", "96"}, 1, "render: --dpi given twice"},
      {{"info", two, "--password", "a", "--password", "b"}, 1, "info: --password given twice"},
      {{"split", two, "--every", "1", "--every", "2"}, 1, "split: --every given twice"},
  });
  EXPECT_FALSE(fs::exists(png));
  EXPECT_FALSE(fs::exists(path("x.pdf")));
  EXPECT_EQ(run({"text", two, "--page", "2", "--page", "3"}).out, "");

  // The operations of edit run one after the other, each as given; a flag given twice is still one
  // flag, and of two titles the later stays.
  const ProgramStreams edited = run({"edit", two, "--out", path("x.pdf"), "--delete", "1", "--rotate", "1:90",
                                     "--rotate", "1:90", "--full", "--full", "--title", "A", "--title", "B"});
  ASSERT_EQ(edited.exit_code, 0) << edited.err;
  EXPECT_EQ(run({"text", path("x.pdf")}).out, "Second\n");
  const PdfFacts facts = pdfinfo_facts(path("x.pdf"));
  ASSERT_TRUE(facts.read);
  EXPECT_EQ(facts.rotations, std::vector<int>{180});
  EXPECT_EQ(facts.title, "B");
}

// "-" reads as standard output elsewhere; here it would quietly become a file named "-".
TEST_F(CommandLine, StandardOutputIsNoOutputFile) {
  const auto here = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {"/usr/bin/env", "-C", folder_.string(), QUIRELET_CLI_PATH});
    return quirelet::testing::run_program_streams(words);
  };
  const std::string refused = ": --out -: standard output is not written; give the name of a file to write\n";
  const struct {
    std::vector<std::string> words;
    std::string err;
  } cases[] = {
      {{"render", two, "--out", "-"}, "render" + refused},
      {{"render", two, "--out=-"}, "render" + refused},
      {{"edit", two, "--out", "-", "--rotate", "1:90"}, "edit" + refused},
      {{"combine", two, two, "--out", "-"}, "combine" + refused},
      {{"extract", two, "--pages", "1", "--out", "-"}, "extract" + refused},
      {{"run", "doc_info", "--out", "-"}, "run" + refused},
      {{"ui", "--control", path("none.json"), "ui.inspect", "--out", "-"}, "ui" + refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.front());
    const ProgramStreams got = here(c.words);
    EXPECT_EQ(got.exit_code, 1);
    EXPECT_EQ(got.err, "Vellumor-cli: " + c.err);
    EXPECT_EQ(got.out, "");
    EXPECT_FALSE(fs::exists(folder_ / "-"));
  }
  // The batch check's report is always a file, so "-" names one there, and standard output
  // stays empty.
  const ProgramStreams checked = here({"check", two, "--json", "-"});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  EXPECT_EQ(checked.out, "");
  ASSERT_TRUE(fs::exists(folder_ / "-"));
  EXPECT_EQ(json::parse(std::ifstream(folder_ / "-")).at(0).at("status"), "ok");
  fs::remove(folder_ / "-");
  // A file of that name is still written when its path says so.
  const ProgramStreams named = here({"render", two, "--out", "./-.png"});
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_TRUE(fs::exists(folder_ / "-.png"));
}

TEST_F(CommandLine, EqualsFormsAndTheEndOfOptions) {
  // "--name=value" reads as "--name value", an empty value included.
  ProgramStreams got = run({"render", two, "--page=2", "--out=" + path("a.pam"), "--dpi=9"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_TRUE(got.err.starts_with("rendered page 2 at 9 dpi: 77\u00D799 px")) << got.err;
  got = run({"text", two, "--page=2"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, "Second\n");
  got = run({"info", two, "--password="});
  EXPECT_EQ(got.exit_code, 0) << got.err;

  // After "--" a word that begins with dashes is a file name.
  write("--odd.pdf", text_document({"Dashed"}));
  const auto here = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {"/usr/bin/env", "-C", folder_.string(), QUIRELET_CLI_PATH});
    return quirelet::testing::run_program_streams(words);
  };
  got = here({"text", "--", "--odd.pdf"});
  EXPECT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, "Dashed\n");
  got = here({"text", "--odd.pdf"});
  EXPECT_EQ(got.exit_code, 1);
  EXPECT_NE(got.err.find("text: unknown option --odd.pdf"), std::string::npos) << got.err;
  got = here({"split", "--every", "1", "--", "--odd.pdf"});
  EXPECT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, "./--odd-p1.pdf\n");
}

TEST_F(CommandLine, FileNamesThatAreNotUtf8) {
  const std::string name = "bad\xFF\xC3(.pdf";
  const std::string file = write(name, text_document({"One", "Two"}));
  const std::string shown = path("bad\\xFF\\xC3(.pdf");

  ProgramStreams got = run({"info", file});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const json summary = json::parse(got.out);
  EXPECT_EQ(summary["file"], shown);
  EXPECT_EQ(summary["pages"], 2);

  // Part names keep the input name's own bytes.
  const std::string parts = path("parts");
  got = run({"split", file, "--every", "1", "--out-dir", parts});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_TRUE(fs::exists(fs::path(parts) / "bad\xFF\xC3(-p1.pdf"));
  EXPECT_TRUE(fs::exists(fs::path(parts) / "bad\xFF\xC3(-p2.pdf"));

  // The batch's child opens the very file; the record names it in valid text.
  const std::string report = path("report.json");
  got = run({"check", file, "--json", report});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "\nchecked 1 files: {\"ok\": 1}\n");
  const json records = json::parse(std::ifstream(report));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["status"], "ok");
  EXPECT_EQ(records[0]["file"], shown);
  EXPECT_EQ(records[0]["pages"], 2);

  // A name that really holds U+FFFD is not mistaken for an invalid one.
  const std::string real = write("real\xEF\xBF\xBD.pdf", text_document({"One"}));
  got = run({"info", real});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(json::parse(got.out)["file"], real);
}

TEST_F(CommandLine, ValuesThatCannotBeRightAreRefused) {
  const std::string png = path("a.png");
  expect_cases({
      {{"render", two, "--dpi", "nan", "--out", png}, 1, "bad --dpi: expected a positive number, got nan"},
      {{"render", two, "--dpi", "inf", "--out", png}, 1, "bad --dpi: expected a positive number"},
      {{"render", two, "--dpi", "1e39", "--out", png}, 1, "bad --dpi: expected a positive number"},
      {{"render", two, "--dpi", "0", "--out", png}, 1, "bad --dpi: expected a positive number"},
      {{"render", two, "--dpi", "-5", "--out", png}, 1, "bad --dpi: expected a positive number"},
      {{"edit", two, "--rotate", "1:45", "--out", path("x.pdf")}, 1, "degrees must be a multiple of 90"},
      {{"edit", two, "--rotate", "1:-450", "--out", path("x.pdf")}, 0, ""},
  });
  EXPECT_FALSE(fs::exists(png));
  EXPECT_FALSE(fs::exists(path("parts")));

  // Starts past the end make no part, and the run says so.
  ProgramStreams got = run({"split", two, "--before", "2,5,9", "--out-dir", path("parts")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "split: --before 5,9 ignored: the document has 2 pages\n");
  EXPECT_EQ(got.out, path("parts") + "/two-p1.pdf\n" + path("parts") + "/two-p2.pdf\n");
}

TEST_F(CommandLine, ALoweredResolutionIsSaid) {
  // A strip 10 by 1000 points at 720 dpi would be 10,000 pixels high; the side limit of 8192
  // lowers the scale to 8.192 pixels a point, 589.824 dpi.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 1000] >>");
  const std::string strip = write("strip.pdf", pdf.build("/Root 1 0 R"));
  ProgramStreams got = run({"render", strip, "--dpi", "720", "--out", path("strip.pam")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_TRUE(
      got.err.starts_with("rendered page 1 at 589.82 dpi (lowered from 720 dpi by the limit of 8192 pixels "
                          "a side and 64 megapixels): 82\u00D78192 px in "))
      << got.err;
  got = run({"render", strip, "--dpi", "72", "--out", path("strip.pam")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_TRUE(got.err.starts_with("rendered page 1 at 72 dpi: 10\u00D71000 px in ")) << got.err;
}

TEST_F(CommandLine, PagesInErrorsAreNamedAsWritten) {
  expect_cases({
      {{"edit", two, "--delete", "3", "--out", path("x.pdf")}, 1, "Vellumor-cli: page 3 does not exist\n"},
      {{"edit", two, "--rotate", "2,7:90", "--out", path("x.pdf")}, 1, "Vellumor-cli: page 7 does not exist\n"},
      {{"extract", two, "--pages", "1,5", "--out", path("x.pdf")}, 1, "Vellumor-cli: page 5 does not exist\n"},
  });
  EXPECT_FALSE(fs::exists(path("x.pdf")));
}

// Every failure `ui` meets before it reaches a window, each with its own text.
TEST_F(CommandLine, UiNamesWhatStopsItBeforeConnecting) {
  const auto control = [this](const std::string& name, const std::string& text) {
    std::ofstream(path(name)) << text;
    return path(name);
  };
  const std::string good = control("good.json", R"({"port": 1, "token": "t", "pid": 3})");
  const std::string missing = "ui: missing --control FILE (start the app with `Quirelet --control FILE`)";
  expect_cases({
      {{"ui", "state"}, 1, missing},
      {{"ui", "state", "--control"}, 1, missing},
      {{"ui", "--control", path("absent.json"), "state"}, 1, path("absent.json") + ": "},
      {{"ui", "--control", control("bad.json", "{"), "state"}, 1, path("bad.json") + ": "},
      {{"ui", "--control", control("noport.json", R"({"port": -1, "token": "t"})"), "state"},
       1,
       path("noport.json") + ": no port"},
      {{"ui", "--control", control("notoken.json", R"({"port": 1})"), "state"}, 1, path("notoken.json") + ": no token"},
      {{"ui", "--control", good},
       1,
       "ui: missing method (state, inspect, click, drag, type, key, command, commands, set, open, screenshot)"},
      {{"ui", "click", "foo", "--control", good}, 1, "ui: expected key=value, got foo"},
      {{"ui", "open", "path=/tmp/a\xFF.pdf", "--control", good}, 1, "ui: path is not valid UTF-8 text"},
      {{"ui", "--control", good, "state"}, 1, "can't reach the app on port 1: "},
      // Any word after an option is its value: an option ui does not use swallows the method word,
      // a misspelt --control leaves none, and of two --control the first counts.
      {{"ui", "--verbose", "state", "--control", good},
       1,
       "ui: missing method (state, inspect, click, drag, type, key, command, commands, set, open, screenshot)"},
      {{"ui", "--controll", "x"}, 1, missing},
      {{"ui", "--control=" + good, "state"}, 1, missing},
      {{"ui", "--control", good, "state", "--control", path("absent.json")}, 1, "can't reach the app on port 1: "},
      {{"ui", "--out", "--control", "--control", good, "state"}, 1, "can't reach the app on port 1: "},
  });
}

// A window's side of one `ui` run on a real loopback socket: each request line gets the next
// answer, so the screenshot data the client receives is whatever the case holds.
TEST_F(CommandLine, UiWritesScreenshotDataOrSaysWhyItDoesNotDecode) {
  const struct {
    const char* png_base64;
    int status;
    std::string err;
  } cases[] = {
      {"iVBORw0KGgo=", 0, ""},
      {"iVBORw0K*Go=", 1, "Vellumor-cli: Invalid symbol 42, offset 8.\n"},
      {"iVBORw0KGg", 1, "Vellumor-cli: Invalid padding\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.png_base64);
    auto listener = platform::LoopbackSocket::listen();
    ASSERT_TRUE(listener);
    const auto port = listener->local_port();
    ASSERT_TRUE(port);
    std::ofstream(path("app.json")) << R"({"port": )" << *port << R"(, "token": "t"})";
    const std::string answers[] = {
        R"({"id":1,"jsonrpc":"2.0","result":{}})",
        nlohmann::json{{"id", 2}, {"jsonrpc", "2.0"}, {"result", {{"png_base64", c.png_base64}}}}.dump()};
    std::jthread window([&] {
      auto stream = listener->accept();
      if (!stream) return;
      std::size_t answered = 0;
      char buffer[4096];
      while (answered < 2) {
        const auto got = stream->receive(buffer);
        if (!got || *got == 0) return;
        for (std::size_t k = 0; k < *got && answered < 2; ++k) {
          if (buffer[k] == '\n' && !stream->send_all(answers[answered++] + "\n")) return;
        }
      }
    });
    fs::remove(path("shot.png"));
    const ProgramStreams got = run({"ui", "--control", path("app.json"), "screenshot", "--out", path("shot.png")});
    window.join();
    EXPECT_EQ(got.exit_code, c.status) << got.err;
    if (c.status == 0) {
      EXPECT_EQ(nlohmann::json::parse(got.out).at("png_base64"), "written to " + path("shot.png"));
      const auto written = quirelet::testing::read_file(path("shot.png"));
      EXPECT_EQ(std::string(written.begin(), written.end()), "\x89PNG\r\n\x1a\n");
    } else {
      EXPECT_EQ(got.err, c.err);
      EXPECT_FALSE(fs::exists(path("shot.png")));
    }
  }
}

}  // namespace
}  // namespace quirelet::cli
