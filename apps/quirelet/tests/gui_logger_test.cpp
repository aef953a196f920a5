/*
 * Tests the log filter and the logger that writes through it. The filter tests compare parsed
 * directives with a table and with the environment variable's text. The logger tests each use a
 * scratch folder of their own and read back the files that GuiLogger leaves under "logs". Tests
 * that log records switch the echo off first and build them with record, whose fixed time makes
 * whole lines comparable.
 */
#include "gui_logger.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using base::LogLevel;

// A directive without a star covers its target and what follows after "::": "Quirelet_render=off"
// silences Quirelet_render::raster but not Quirelet_renderer. A bare target lets even Trace
// through, while targets that no directive names still get Error.
TEST(LogFilter, DirectivesDecideWhatIsWritten) {
  // Of two directives for the same target the later decides, so "a=info,a=warn" refuses Info and
  // the reverse order admits it. Level names ignore case, and blanks around the parts are trimmed,
  // Unicode ones included. An unknown level such as "verbose" leaves only Error for x.
  const struct {
    const char* filter;
    LogLevel level;
    const char* target;
    bool want;
  } cases[] = {
      {"warn,Quirelet*=info", LogLevel::Info, "Quirelet_ui::recovery", true},
      {"warn,Quirelet*=info", LogLevel::Info, "Vellumor", false},
      {"warn,Quirelet*=info", LogLevel::Warn, "Vellumor", true},
      {"warn,Quirelet*=info", LogLevel::Debug, "Quirelet_ui", false},
      {"info,Quirelet_render=off", LogLevel::Error, "Quirelet_render", false},
      {"info,Quirelet_render=off", LogLevel::Error, "Quirelet_render::raster", false},
      {"info,Quirelet_render=off", LogLevel::Info, "Quirelet_renderer", true},
      {"Quirelet_ui", LogLevel::Trace, "Quirelet_ui::shell", true},
      {"Quirelet_ui", LogLevel::Warn, "other", false},
      {"Quirelet_ui", LogLevel::Error, "other", true},
      {"debug,debug", LogLevel::Debug, "x", true},
      {"x=verbose", LogLevel::Warn, "x", false},
      {"x=verbose", LogLevel::Error, "x", true},
      {"a=info,a=warn", LogLevel::Info, "a", false},
      {"a=warn,a=info", LogLevel::Info, "a", true},
      {" WARN , a = Debug ", LogLevel::Debug, "a", true},
      {"\u00a0debug\u3000,a=\u2003off", LogLevel::Debug, "b", true},
      {"\u00a0debug\u3000,a=\u2003off", LogLevel::Error, "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " " + c.target);
    EXPECT_EQ(LogFilter::parse(c.filter).enabled(c.level, c.target), c.want);
  }
  // The most verbose level among the directives, here Info rather than Warn.
  EXPECT_EQ(LogFilter::parse("warn,Quirelet*=info").max_level(), LogLevel::Info);
  EXPECT_EQ(LogFilter::parse("off").max_level(), LogLevel::Off);
}

// A variable holding only blanks, Unicode ones included, counts as not given.
TEST(LogFilter, ABlankVariableGivesTheDefaultFilter) {
  for (const char* value : {"", " \t", "\u00a0\u3000"}) {
    SCOPED_TRACE(value);
    ASSERT_EQ(::setenv(kLogFilterVariable.data(), value, 1), 0);
    EXPECT_EQ(log_filter_text(), kDefaultLogFilter);
  }
  ASSERT_EQ(::setenv(kLogFilterVariable.data(), "\u00a0debug ", 1), 0);
  // Text that is not blank comes back untrimmed; trimming is left to LogFilter::parse.
  EXPECT_EQ(log_filter_text(), "\u00a0debug ");
  ::unsetenv(kLogFilterVariable.data());
}

// The milliseconds stand for 2026-01-02T03:04:05.678Z, the stamp in the expected lines.
base::LogRecord record(std::string message, std::string thread = "main", LogLevel level = LogLevel::Warn) {
  return {std::chrono::system_clock::time_point(std::chrono::milliseconds(1'767'323'045'678)), level, std::move(thread),
          "Quirelet_ui::shell", std::move(message)};
}

// Binary mode keeps line feeds as they are in the file, which the exact comparisons need.
std::string read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The final line feed adds no empty entry, but an empty line within the text does count.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(GuiLogger, LinesWaitForTheFileAndTheOverflowIsCounted) {
  const ui::testing::ScratchFolder scratch;
  GuiLogger logger(LogFilter::parse("trace"));
  logger.set_echo(false);
  for (int i = 0; i < 513; ++i) logger.log(record("line " + std::to_string(i)));
  logger.log(record("two line feeds\n\n", "?"));
  logger.open_log_file(scratch.path());
  logger.log(record("after"));
  const auto lines = lines_of(read(scratch.path() / "logs" / "Quirelet.log"));
  ASSERT_EQ(lines.size(), 512u + 1 + 1);
  EXPECT_EQ(lines[0], "2026-01-02T03:04:05.678Z WARN  [main] Quirelet_ui::shell: line 0");
  EXPECT_EQ(lines[511].substr(lines[511].size() - 8), "line 511");
  EXPECT_EQ(lines[512], "2 earlier log lines were dropped before the log file was opened");
  EXPECT_EQ(lines[513].substr(lines[513].size() - 5), "after");
}

// One trailing line feed is taken off and the logger ends the line with its own, so "two\n\n" is
// in the file with two line feeds, not three.
TEST(GuiLogger, AMessageKeepsAllButOneTrailingLineFeed) {
  const ui::testing::ScratchFolder scratch;
  GuiLogger logger(LogFilter::parse("trace"));
  logger.set_echo(false);
  logger.open_log_file(scratch.path());
  logger.log(record("two\n\n", "?"));
  EXPECT_EQ(read(scratch.path() / "logs" / "Quirelet.log"),
            "2026-01-02T03:04:05.678Z WARN  [?] Quirelet_ui::shell: two\n\n");
}

// The first two lines fit under the cap of 200 bytes. The third would pass it, so the notice is
// written in its place, and the fourth record adds nothing: three lines in all.
TEST(GuiLogger, TheCapStopsTheFileWithANotice) {
  const ui::testing::ScratchFolder scratch;
  GuiLogger logger(LogFilter::parse("trace"), 200);
  logger.set_echo(false);
  logger.open_log_file(scratch.path());
  logger.log(record("first"));   // 60 bytes
  logger.log(record("second"));  // 61
  logger.log(record("third that no longer fits in the two hundred bytes"));
  logger.log(record("never"));
  const auto lines = lines_of(read(scratch.path() / "logs" / "Quirelet.log"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "log file reached 200 bytes; later records go to standard error only");
}

// Each file moves up one number and the oldest, run 1, is dropped. This happens on opening, even
// with a filter that lets no record through.
TEST(GuiLogger, StartingRotatesTwoOlderRuns) {
  const ui::testing::ScratchFolder scratch;
  const auto logs = scratch.path() / "logs";
  std::filesystem::create_directories(logs);
  std::ofstream(logs / "Quirelet.log") << "run 3\n";
  std::ofstream(logs / "Quirelet.1.log") << "run 2\n";
  std::ofstream(logs / "Quirelet.2.log") << "run 1\n";
  GuiLogger logger(LogFilter::parse("off"));
  logger.open_log_file(scratch.path());
  EXPECT_EQ(read(logs / "Quirelet.1.log"), "run 3\n");
  EXPECT_EQ(read(logs / "Quirelet.2.log"), "run 2\n");
  EXPECT_EQ(read(logs / "Quirelet.log"), "");
  EXPECT_FALSE(std::filesystem::exists(logs / "Quirelet.3.log"));
}

TEST(GuiLogger, FilteredRecordsGoNowhere) {
  const ui::testing::ScratchFolder scratch;
  GuiLogger logger(LogFilter::parse("error"));
  logger.set_echo(false);
  logger.open_log_file(scratch.path());
  logger.log(record("dropped", "main", LogLevel::Warn));
  logger.log(record("kept", "main", LogLevel::Error));
  // Only the Error record passes the "error" filter; the Warn one leaves no line.
  EXPECT_EQ(lines_of(read(scratch.path() / "logs" / "Quirelet.log")).size(), 1u);
}

}  // namespace
}  // namespace quirelet::gui
