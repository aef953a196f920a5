// The dispatcher's answer and notice for each way a command id can fare, on an App with its
// engine and no window: unknown ids, commands the gate refuses and commands that run.
#include <gtest/gtest.h>

#include "app/app.hpp"

namespace quirelet::gui {
namespace {

struct DispatchCase {
  const char* id;
  bool with_document;
  bool dispatched;     // the dispatcher's own answer
  bool handled;        // what the guarded runner tells callers
  const char* notice;  // nullptr: the notice is left as it was
};

std::unique_ptr<App> new_app() {
  ui::shell::CreationContext context;
  context.handle = std::make_shared<ui::shell::UiHandle>();
  return std::make_unique<App>(context);
}

TEST(CommandDispatchResult, RefusedAndUnknownIdsAnswerFalseTheRunnerStillKnowsRefusedOnes) {
  // clang-format off
  const DispatchCase cases[] = {
    {"",             false, false, false, nullptr},
    {"FILE.OPEN",    false, false, false, nullptr},
    {"file.save",    false, false, true,  "Open a document first"},
    {"edit.undo",    false, false, true,  "Nothing to undo"},
    {"edit.undo",    true,  false, true,  "Nothing to undo"},
    {"view.palette", false, true,  true,  nullptr},
  };
  // clang-format on
  for (const DispatchCase& row : cases) {
    SCOPED_TRACE(std::string(row.id) + (row.with_document ? " with a document" : " without one"));
    for (const bool through_runner : {false, true}) {
      auto app = new_app();
      if (row.with_document) app->create_documents().create_blank_pdf();
      const nlohmann::json before = app->state_report()["notice"];
      const bool answer = through_runner ? app->run_command(row.id) : CommandDispatch{*app}(row.id);
      EXPECT_EQ(answer, through_runner ? row.handled : row.dispatched) << "through the runner: " << through_runner;
      const nlohmann::json notice = app->state_report()["notice"];
      if (row.notice == nullptr) {
        EXPECT_EQ(notice, before);
      } else {
        EXPECT_EQ(notice, row.notice);
      }
    }
  }
  // A command that passed the gate ran: the palette is up.
  auto app = new_app();
  ASSERT_TRUE(CommandDispatch{*app}("view.palette"));
  EXPECT_EQ(app->state_report()["palette_open"], true);
}

}  // namespace
}  // namespace quirelet::gui
