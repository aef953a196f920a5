// `Vellumor-cli check` and `check-one`, run as the real program on files the tests make.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "program_folder.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using quirelet::testing::PdfBuilder;
using quirelet::testing::ProgramStreams;

using CheckOneCommand = ProgramFolder;
using CheckCommand = ProgramFolder;

std::string document(int pages) {
  PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 720 Td (Hello) Tj ET 0 0 1 rg 10 10 50 50 re f");
  for (int i = 0; i < pages; ++i) {
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 3 0 R /Resources << /Font << /F1 << "
        "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
  }
  return pdf.build("/Root 1 0 R");
}

// The same document locked with a user password, made by qpdf.
std::string locked_document() {
  const std::string plain = document(1);
  const auto run = quirelet::testing::run_qpdf("--encrypt secret owner 256 --", quirelet::testing::bytes(plain));
  return std::string(run.output.begin(), run.output.end());
}

// The child `check-one` of a batch that works on `file`, once it is running.
std::optional<pid_t> find_child_checking(const std::string& file) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process can end between the listing and the read, and then its cmdline fails to read
    // (the stream library throws on that); plain reads just stop.
    std::string cmdline;
    if (const int fd = ::open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
      char chunk[4096];
      for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        cmdline.append(chunk, static_cast<std::size_t>(got));
      ::close(fd);
    }
    // The batch passes the file right after the command word.
    if (cmdline.find(std::string("check-one") + '\0' + file + '\0' + "--dpi" + '\0') != std::string::npos) {
      return std::stoi(name);
    }
  }
  return std::nullopt;
}

TEST_F(CheckOneCommand, AnswersWithOneCompactRecord) {
  const std::string path = write("three.pdf", document(3));
  const ProgramStreams got = run({"check-one", path});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  ASSERT_FALSE(got.out.empty());
  EXPECT_EQ(got.out.find('\n'), got.out.size() - 1);
  const json record = json::parse(got.out);
  EXPECT_EQ(record["file"], path);
  EXPECT_EQ(record["status"], "ok");
  EXPECT_EQ(record["detail"], "");
  EXPECT_EQ(record["pages"], 3);
  EXPECT_EQ(record["failed_pages"], 0);
  EXPECT_EQ(record["warnings"], 0);
  EXPECT_TRUE(record["ms"].is_number_unsigned());
  EXPECT_EQ(record.size(), 7u) << got.out;
  // Keys in byte order, no spaces.
  EXPECT_EQ(got.out.rfind("{\"detail\":\"\",\"failed_pages\":0,\"file\":", 0), 0u) << got.out;
}

// A page whose content cannot be decoded draws blank without any job failing; only failed jobs
// are entries, so such a page is as ok as one that decodes.
TEST_F(CheckOneCommand, ContentThatCannotBeDecodedLeavesThePageOk) {
  struct Case {
    std::string label;
    std::string contents;  // the page's /Contents and the objects from 5 on
    std::vector<std::string> streams;
  };
  const std::string drawn = "0 0 1 rg 10 10 50 50 re f";
  const Case cases[] = {
      {"corrupt Flate data", "5 0 R", {"/Filter /FlateDecode|this is not deflate data at all"}},
      {"a filter no reader knows", "5 0 R", {"/Filter /SecretDecode|" + drawn}},
      {"one bad stream of two", "[6 0 R 5 0 R]", {"/Filter /FlateDecode|garbage!", "|" + drawn}},
      {"a reference to nothing", "9 0 R", {"|" + drawn}},
      {"plain content", "5 0 R", {"|" + drawn}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + c.contents + " >>");
    pdf.add("<< >>");
    for (const std::string& stream : c.streams) {
      const std::size_t bar = stream.find('|');
      pdf.add_stream(stream.substr(0, bar), stream.substr(bar + 1));
    }
    const std::string path = write("page.pdf", pdf.build("/Root 1 0 R"));
    const ProgramStreams got = run({"check-one", path});
    ASSERT_EQ(got.exit_code, 0) << got.err;
    const json record = json::parse(got.out);
    EXPECT_EQ(record["status"], "ok");
    EXPECT_EQ(record["detail"], "");
    EXPECT_EQ(record["failed_pages"], 0);
    EXPECT_EQ(record["pages"], 1);
  }
}

TEST_F(CheckOneCommand, EditPassLeavesTheRecordAlone) {
  // One document with a catalog, one whose trailer names no /Root reference.
  PdfBuilder no_root;
  no_root.add("<< /Type /Catalog /Pages 2 0 R >>");
  no_root.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  no_root.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  for (const auto& [name, bytes] :
       {std::pair{"edited.pdf", document(2)}, std::pair{"rootless.pdf", no_root.build("")}}) {
    const std::string path = write(name, bytes);
    const ProgramStreams got = run({"check-one", path, "--edit"});
    ASSERT_EQ(got.exit_code, 0) << name << got.err;
    const json record = json::parse(got.out);
    EXPECT_EQ(record["file"], path);
    EXPECT_TRUE(record["status"].is_string());
  }
  // A word after --edit is that flag's value, as after every "--" word, so it is not the file.
  const ProgramStreams flag_first = run({"check-one", "--edit", path("edited.pdf")});
  EXPECT_EQ(flag_first.exit_code, 1);
  EXPECT_EQ(flag_first.err, "Vellumor-cli: check-one: missing file\n");
}

TEST_F(CheckOneCommand, LockedDocumentIsAnOpenError) {
  if (!quirelet::testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const std::string path = write("locked.pdf", locked_document());
  const ProgramStreams got = run({"check-one", path});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const json record = json::parse(got.out);
  EXPECT_EQ(record["status"], "open-error:the-document-is-protected");
  EXPECT_EQ(record["detail"], "the document is protected by a password");
  EXPECT_EQ(record["pages"], 0);
  EXPECT_EQ(record["failed_pages"], 0);
}

TEST_F(CheckOneCommand, FailuresEndWithoutARecord) {
  const std::string good = write("good.pdf", document(1));
  const std::string missing = path("missing.pdf");
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  const Case cases[] = {
      {{"check-one"}, "Vellumor-cli: check-one: missing file\n"},
      {{"check-one", "--edit"}, "Vellumor-cli: check-one: missing file\n"},
      {{"check-one", "--dpi", good}, "Vellumor-cli: check-one: missing file\n"},
      {{"check-one", good, "--dpi", "fast"}, "Vellumor-cli: bad --dpi\n"},
      {{"check-one", missing}, "Vellumor-cli: " + missing + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const ProgramStreams got = run(c.words);
    EXPECT_EQ(got.exit_code, 1) << c.err;
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, c.err);
  }
}

// --dpi as the last word is the default; any other "--" word takes the next one with it, and
// only the first --dpi counts.
TEST_F(CheckOneCommand, OptionWordsTakeTheirNextWord) {
  const std::string good = write("good.pdf", document(1));
  const std::vector<std::vector<std::string>> answered = {
      {"check-one", good, "--dpi"},
      {"check-one", good, "--dpi", "72", "--dpi", "fast"},
      {"check-one", "--verbose", "yes", good, "--edit=yes"},
  };
  for (const auto& words : answered) {
    const ProgramStreams got = run(words);
    ASSERT_EQ(got.exit_code, 0) << words.back() << got.err;
    const json record = json::parse(got.out);
    EXPECT_EQ(record["file"], good);
    EXPECT_EQ(record["status"], "ok");
  }
}

TEST_F(CheckCommand, ReportsEveryFileThatIsNotOk) {
  const std::string good = write("a.pdf", document(2));
  fs::create_directories(folder_ / "a" / "deeper");
  fs::create_directories(folder_ / "a-x");
  const std::string nested = write("a/deeper/n.pdf", document(1));
  const std::string capitals = write("a-x/CAPS.PDF", document(1));
  write("a/notes.txt", "not a pdf");
  write("a/.pdf", "no extension");
  fs::create_directories(folder_ / "folder.pdf");
  const std::string bogus = write("folder.pdf/bogus.pdf", "%PDF-1.7\nnothing here\n");
  const std::string missing = path("missing.pdf");
  const std::string report = path("report.json");

  // Only the extension counts: a PDF file without one is left out, and so, without a word, is a
  // named file that lacks it. A named path that does not exist is checked, and its child fails.
  write("a/scan", document(1));
  const std::string notes = path("a/notes.txt");

  const ProgramStreams got = run({"check", folder_.string(), missing, notes, "--json", report, "--timeout", "+30"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, "");
  // Component by component: "a" and what it holds, then "a-x", then "a.pdf".
  const std::vector<std::string> order = {nested, capitals, good, bogus, missing};
  const json records = json::parse(std::ifstream(report));
  ASSERT_EQ(records.size(), order.size()) << records.dump(2);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(records[i]["file"], order[i]) << i;
  const std::string bogus_status = records[3]["status"];
  EXPECT_EQ(bogus_status.rfind("open-error:", 0), 0u) << bogus_status;
  // The parent's own record holds only what it knows: no page count, no time.
  EXPECT_EQ(records[4], (json{{"detail", "child exited with exit code: 1"}, {"file", missing}, {"status", "crash"}}));

  std::string status_column = bogus_status;
  status_column.resize(std::max<std::size_t>(28, bogus_status.size()), ' ');
  const std::string bogus_detail = records[3]["detail"];
  const std::string expected = "[4/5] " + status_column + " " + bogus + "  " + bogus_detail.substr(0, 160) + "\n" +
                               "[5/5] crash                        " + missing +
                               "  child exited with exit code: 1\n"
                               "\nchecked 5 files: {\"crash\": 1, \"ok\": 3, \"open-error\": 1}\n";
  EXPECT_EQ(got.err, expected);
  // The report: pretty, two-space indentation, no line end after the closing bracket.
  std::ifstream in(report, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("[\n  {\n    \"detail\": \"\",", 0), 0u) << text;
  EXPECT_EQ(text.back(), ']');
}

TEST_F(CheckCommand, AllOkPrintsOnlyTheSummaryAndDuplicatesStay) {
  const std::string file = write("one.pdf", document(1));
  // The largest limit there is waits like any other.
  const ProgramStreams got = run({"check", file, file, "--timeout", "18446744073709551615"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "\nchecked 2 files: {\"ok\": 2}\n");
}

TEST_F(CheckCommand, LockedDocumentCountsAsOpenError) {
  if (!quirelet::testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const std::string path = write("locked.pdf", locked_document());
  const ProgramStreams got = run({"check", path});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "[1/1] open-error:the-document-is-protected " + path +
                         "  the document is protected by a password\n"
                         "\nchecked 1 files: {\"open-error\": 1}\n");
}

TEST_F(CheckCommand, CommandFailures) {
  const std::string good = write("good.pdf", document(1));
  write("notes.txt", "words");
  fs::create_directories(folder_ / "empty");
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  const Case cases[] = {
      {{"check"}, "Vellumor-cli: check: no PDF files found\n"},
      {{"check", path("empty")}, "Vellumor-cli: check: no PDF files found\n"},
      // The files are gathered before the options are read.
      {{"check", path("notes.txt"), "--timeout", "x"}, "Vellumor-cli: check: no PDF files found\n"},
      {{"check", "--json", good}, "Vellumor-cli: check: no PDF files found\n"},
      {{"check", good, "--timeout", "-1"}, "Vellumor-cli: bad --timeout\n"},
      {{"check", good, "--timeout", "1.5"}, "Vellumor-cli: bad --timeout\n"},
      {{"check", good, "--timeout", ""}, "Vellumor-cli: bad --timeout\n"},
      {{"check", good, "--timeout", "18446744073709551616"}, "Vellumor-cli: bad --timeout\n"},
  };
  for (const Case& c : cases) {
    const ProgramStreams got = run(c.words);
    EXPECT_EQ(got.exit_code, 1) << c.err;
    EXPECT_EQ(got.err, c.err);
  }
}

// An unknown "--" word takes the next word with it, whatever it is; --timeout or --json as the
// last word is the default limit and no report; a --dpi the children cannot read makes every
// file a crash.
TEST_F(CheckCommand, OptionWordsTakeTheirNextWord) {
  const std::string good = write("good.pdf", document(1));
  const std::string taken = write("taken.pdf", document(1));
  ProgramStreams got = run({"check", good, "--jsn", taken, "--timeout"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "\nchecked 1 files: {\"ok\": 1}\n");
  const auto entries = [&] { return std::distance(fs::directory_iterator(folder_), fs::directory_iterator()); };
  const auto before = entries();
  got = run({"check", good, "--json"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "\nchecked 1 files: {\"ok\": 1}\n");
  EXPECT_EQ(entries(), before) << "no report is written";
  got = run({"check", good, taken, "--dpi", "many"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "[1/2] crash                        " + good + "  child exited with exit code: 1\n" +
                         "[2/2] crash                        " + taken + "  child exited with exit code: 1\n" +
                         "\nchecked 2 files: {\"crash\": 2}\n");
}

// The batch runs first; the report's failure comes after the summary, as the system words it.
TEST_F(CheckCommand, ReportThatCannotBeWrittenFailsAfterTheSummary) {
  const std::string good = write("good.pdf", document(1));
  const std::string report = path("no/such/folder/report.json");
  ProgramStreams got = run({"check", good, "--json", report});
  EXPECT_EQ(got.exit_code, 1);
  EXPECT_EQ(got.err, "\nchecked 1 files: {\"ok\": 1}\nVellumor-cli: No such file or directory\n");
  EXPECT_FALSE(fs::exists(report));
  got = run({"check", good, "--json", folder_.string()});
  EXPECT_EQ(got.exit_code, 1);
  EXPECT_EQ(got.err, "\nchecked 1 files: {\"ok\": 1}\nVellumor-cli: Is a directory\n");
  EXPECT_TRUE(fs::is_directory(folder_));
}

TEST_F(CheckCommand, ChildPastTheTimeLimitIsKilledAndTheBatchGoesOn) {
  // Opening a named pipe that nobody writes blocks its reader for good: a real hang.
  const std::string hang = path("hang.pdf");
  ASSERT_EQ(::mkfifo(hang.c_str(), 0600), 0);
  const std::string good = write("ok.pdf", document(1));
  const std::string report = path("report.json");
  // A limit that the good file meets on a loaded machine under the sanitizers, so only the hang
  // decides the verdict.
  const ProgramStreams got = run({"check", folder_.string(), "--timeout", "20", "--json", report});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "[1/2] timeout                      " + hang +
                         "  exceeded 20s\n"
                         "\nchecked 2 files: {\"ok\": 1, \"timeout\": 1}\n");
  const json records = json::parse(std::ifstream(report));
  // The parent wrote the time-out record itself, with nothing the child would have measured.
  EXPECT_EQ(records[0], (json{{"detail", "exceeded 20s"}, {"file", hang}, {"status", "timeout"}}));
  EXPECT_EQ(records[1]["status"], "ok");
  EXPECT_TRUE(records[1].contains("ms")) << records.dump(2);
  EXPECT_FALSE(find_child_checking(hang).has_value());
}

TEST_F(CheckCommand, ChildKilledBySignalIsACrashAndTheBatchGoesOn) {
  const std::string stuck = path("a-stuck.pdf");
  ASSERT_EQ(::mkfifo(stuck.c_str(), 0600), 0);
  const std::string good = write("b-ok.pdf", document(1));
  // While the batch waits on the stuck child, the child is killed. Not by SIGSEGV: once the
  // sanitizers are up they turn that into an abort, and whether they are up yet when the signal
  // lands depends on how fast the child starts.
  // The killer looks for the child for as long as the batch runs, however slowly a loaded machine
  // starts it; the child blocks on the pipe until it is killed or the batch's limit ends it.
  std::atomic<bool> batch_done = false;
  std::thread killer([&] {
    while (!batch_done) {
      if (const auto pid = find_child_checking(stuck)) {
        ::kill(*pid, SIGKILL);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const ProgramStreams got = run({"check", folder_.string(), "--timeout", "60"});
  batch_done = true;
  killer.join();
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "[1/2] crash                        " + stuck +
                         "  child exited with signal: 9 (SIGKILL)\n"
                         "\nchecked 2 files: {\"crash\": 1, \"ok\": 1}\n");
}

}  // namespace
}  // namespace quirelet::cli
