// "Add files…" on the combine screen in the real window: the chosen PDFs become rows in the
// order chosen, a file that cannot be opened is reported and left out, and the call is one
// undo step. The file dialog is answered by the scripted dialog answers.
#include <gtest/gtest.h>

#include <fstream>

#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string pages_pdf(int count) {
  testing::PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (int i = 0; i < count; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  return pdf.build("/Root 1 0 R");
}

class CombineAddFiles : public WindowSession {
 protected:
  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", answers().string()}}); }
  fs::path answers() const { return scratch_.path() / "answers.txt"; }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(CombineAddFiles, TheChosenFilesJoinTheListAndABadOneIsLeftOut) {
  const fs::path first = write("first.pdf", pages_pdf(2));
  const fs::path broken = write("broken.pdf", "this is no PDF at all");
  const fs::path last = write("last.pdf", pages_pdf(3));
  command("page.combine");
  std::ofstream(answers()) << first.string() << "\t" << broken.string() << "\t" << last.string() << "\n";
  // The toolbar's split pill; the empty list's own "Add files…" stands below it.
  press("Add files\u2026");
  const json state = state_when([](const json& s) { return s["combine"]["rows"].size() == 2; }, "no rows came");
  EXPECT_EQ(state["combine"]["rows"][0]["name"], "first.pdf");
  EXPECT_EQ(state["combine"]["rows"][0]["pages"], 2);
  EXPECT_EQ(state["combine"]["rows"][1]["name"], "last.pdf");
  EXPECT_EQ(state["combine"]["rows"][1]["pages"], 3);
  EXPECT_TRUE(state["notice"].get<std::string>().starts_with("Couldn't add broken.pdf: ")) << state["notice"];
  std::ifstream asked(answers().string() + ".asked");
  std::string question;
  std::getline(asked, question);
  // The dialog carries no title of its own.
  EXPECT_TRUE(question.starts_with("open_files\t\t")) << question;
  EXPECT_NE(question.find("\tPDF: pdf\t"), std::string::npos) << question;
  // The whole choice was one step: one Undo empties the list again.
  ok({"click", "label=Undo"});
  EXPECT_TRUE(ok({"state"})["combine"]["rows"].empty());
}

}  // namespace
}  // namespace quirelet::gui
