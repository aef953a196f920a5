// The last session remembered and reopened, on an App with its engine and no window: documents
// are real files opened by the engine, locked ones through the password prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.hpp"
#include "blank_pages.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;

std::string pages_pdf(int count) {
  return testing_pages::blank_pages_pdf(count, 100, 100);
}

class LastSession : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string locked(const std::string& name) {
    const auto run = testing::run_qpdf("--encrypt pw owner 256 --", testing::byte_vector(pages_pdf(1)));
    EXPECT_EQ(run.exit_code, 0) << run.messages;
    return write(name, std::string(run.output.begin(), run.output.end()));
  }
  std::unique_ptr<App> new_app() {
    ui::shell::CreationContext context;
    context.handle = std::make_shared<ui::shell::UiHandle>();
    return std::make_unique<App>(context);
  }
  ui::testing::ScratchFolder scratch_;
};

TEST_F(LastSession, OpenDocumentsWithFilesAreRememberedWithTheirPagesAndTheActiveOne) {
  const std::string a = write("a.pdf", pages_pdf(8));
  const std::string b = write("b.pdf", pages_pdf(3));
  auto app = new_app();
  ASSERT_TRUE(app->open_path(a).has_value());
  ASSERT_TRUE(app->set_option("select", "6").has_value());
  ASSERT_TRUE(app->open_path(b).has_value());
  app->create_documents().create_blank_pdf();
  EXPECT_EQ(app->session_snapshot(), (ui::LastSession{{{a, 5}, {b, 0}}, std::nullopt}))
      << "a never-saved document is neither remembered nor the active one";
}

TEST_F(LastSession, RestoringSkipsWhatOthersOpenClampsPagesAndAsksOnlyTheFirstPassword) {
  QUIRELET_REQUIRE_QPDF();
  const std::string a = write("a.pdf", pages_pdf(8));
  const std::string b = write("b.pdf", pages_pdf(3));
  const std::string c = write("c.pdf", pages_pdf(2));
  const std::string first_locked = locked("first-locked.pdf");
  const std::string second_locked = locked("second-locked.pdf");
  const ui::LastSession remembered{{{(scratch_.path() / "gone.pdf").string(), 0},
                                    {scratch_.path().string(), 0},
                                    {first_locked, 0},
                                    {c, 1},
                                    {b, 40},
                                    {second_locked, 0},
                                    {a, 5}},
                                   a};
  auto app = new_app();
  app->restore_last_session(true, remembered, {c}, {});
  // The missing file and the folder are skipped, c is left to the command line, b opens at its
  // last page and a, the active one, at its remembered page.
  EXPECT_EQ(app->session_snapshot(), (ui::LastSession{{{b, 2}, {a, 5}}, a}));
  const nlohmann::json state = app->state_report();
  EXPECT_EQ(state["password_prompt_details"]["name"], "first-locked.pdf");
  EXPECT_EQ(state["active"]["page"], 6);

  // A document already open is not opened twice; with the preference off nothing is reopened.
  app->restore_last_session(true, remembered, {c}, {first_locked, second_locked});
  EXPECT_EQ(app->session_snapshot().files.size(), 2u);
  auto off = new_app();
  off->restore_last_session(false, remembered, {}, {});
  EXPECT_EQ(off->session_snapshot(), ui::LastSession{});
  EXPECT_EQ(off->state_report()["password_prompt"], false);
}

}  // namespace
}  // namespace quirelet::gui
