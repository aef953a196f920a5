// Confining tool paths to the session's root folder, on real folders, files and links.
#include "quirelet/automation/session/root_confinement.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "quirelet/automation/session/tool_session.hpp"

namespace quirelet::automation {
namespace {

namespace fs = std::filesystem;

// Gives each test a real folder tree: root_ is the allowed folder, and base_ around it holds a
// file that must stay out of reach. The two links inside root_ are the ways out that a check on
// the text alone would miss.
class RootConfinement : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    base_ = fs::temp_directory_path() / ("tool-root-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(base_ / "root" / "sub");
    // canonical needs an existing path, so the folders are made first. It also resolves links in
    // the temporary path itself, without which the expected paths could differ from the resolved
    // ones.
    root_ = fs::canonical(base_ / "root");
    // The stream is a temporary, so the file is written and closed by the end of the statement.
    std::ofstream(root_ / "a.pdf") << "inside";
    std::ofstream(base_ / "outside.pdf") << "outside";
    fs::create_symlink(base_ / "outside.pdf", root_ / "escape.pdf");
    // The target is not created, so this link exists but leads nowhere.
    fs::create_symlink(base_ / "nowhere", root_ / "dangling");
    session_.root = root_;
  }
  void TearDown() override { fs::remove_all(base_); }

  // Builds the expected refusal: the path as the caller wrote it, not its resolved form, followed
  // by the canonical root.
  std::string refusal(const std::string& text) const {
    return text + " is outside the allowed directory " + root_.string();
  }

  fs::path base_;
  fs::path root_;
  ToolSession session_;
};

TEST_F(RootConfinement, AcceptsPathsInsideTheRoot) {
  struct Case {
    std::string text;
    bool may_be_missing;
    fs::path expected;
  };
  // Relative texts are taken from the root and dots are folded away, so ./sub/./../a.pdf ends as
  // a.pdf directly below it. An absolute path is accepted too when it lies inside.
  const Case cases[] = {
      {"a.pdf", false, root_ / "a.pdf"},
      {"sub/../a.pdf", false, root_ / "a.pdf"},
      {"./sub/./../a.pdf", false, root_ / "a.pdf"},
      {".", false, root_},
      {(root_ / "a.pdf").string(), false, root_ / "a.pdf"},
      // Outputs: the missing folders are kept as written and not created.
      {"new/dir/out.pdf", true, root_ / "new" / "dir" / "out.pdf"},
      {"sub/out.pdf", true, root_ / "sub" / "out.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto resolved = resolve_tool_path(session_, c.text, c.may_be_missing);
    ASSERT_TRUE(resolved) << resolved.error().text();
    EXPECT_EQ(*resolved, c.expected);
  }
  EXPECT_FALSE(fs::exists(root_ / "new"));
}

TEST_F(RootConfinement, RefusesPathsThatLeaveTheRoot) {
  struct Case {
    std::string text;
    bool may_be_missing;
  };
  // Permission to be missing does not loosen the check: ../root/../outside.pdf leaves, returns and
  // leaves again, and is refused although may_be_missing is true.
  const Case cases[] = {
      {"../outside.pdf", false},
      {"sub/../../outside.pdf", false},
      {"../root/../outside.pdf", true},
      {(base_ / "outside.pdf").string(), false},
      {"/etc/passwd", false},
      // A link inside the root that points out of it, and a new file below a dangling link.
      {"escape.pdf", false},
      {"dangling/out.pdf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto resolved = resolve_tool_path(session_, c.text, c.may_be_missing);
    // The value is read just for the failure message, which is built when resolved does hold a
    // path.
    ASSERT_FALSE(resolved) << *resolved;
    EXPECT_EQ(resolved.error().text(), refusal(c.text));
  }
}

TEST_F(RootConfinement, AMissingInputNamesTheFileSystemError) {
  // The path lies inside the root, so the error is the system's own message and not the refusal
  // text.
  const auto resolved = resolve_tool_path(session_, "sub/missing.pdf", false);
  ASSERT_FALSE(resolved);
  EXPECT_EQ(resolved.error().text(), "sub/missing.pdf: No such file or directory");
}

TEST_F(RootConfinement, WithoutARootTheTextIsUsedAsWritten) {
  // No root is set here, so the text comes back without being made absolute or having its ".."
  // folded.
  const ToolSession open_session;
  const auto resolved = resolve_tool_path(open_session, "../x.pdf", false);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, fs::path("../x.pdf"));
  EXPECT_FALSE(path_volume_key("/tmp/x.pdf"));
}

TEST(ToolError, Texts) {
  // An empty tool name still gives the full prefix, with its trailing space. The open errors
  // ignore an empty detail, while Unreadable appends its detail after a colon.
  const std::pair<ToolError, std::string> cases[] = {
      {ToolError::UnknownTool{"page_fly"}, "unknown tool page_fly"},
      {ToolError::UnknownTool{""}, "unknown tool "},
      {ToolError::InvalidArgument{"rect must be 4 numbers"}, "rect must be 4 numbers"},
      {ToolError::failure("no such document"), "no such document"},
      {ToolError::from_engine_error(engine::EngineError::NothingToUndo{}), "nothing to undo"},
      {ToolError::from_open_error({render::InspectErrorKind::PasswordRequired, ""}),
       "the document is protected by a password"},
      {ToolError::from_open_error({render::InspectErrorKind::WrongPassword, ""}), "the password is incorrect"},
      {ToolError::from_open_error({render::InspectErrorKind::Unreadable, "no pages"}),
       "the file is not a readable PDF: no pages"},
      {ToolError::from_argument_io_error("in.pdf", std::make_error_code(std::errc::no_such_file_or_directory)),
       "in.pdf: No such file or directory"},
  };
  for (const auto& [error, text] : cases) {
    EXPECT_EQ(error.text(), text);
    // A fresh string for each row, so that describe has to produce the same text as text() by
    // itself.
    std::string sink;
    error.describe(sink);
    EXPECT_EQ(sink, text);
  }
}

}  // namespace
}  // namespace quirelet::automation
