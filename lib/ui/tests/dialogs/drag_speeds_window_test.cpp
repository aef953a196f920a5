// How far each number box of the window moves for a point of pointer movement, dragged as a
// person drags it: pressed at its middle, moved sideways and let go, in the real window under
// its own X server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "field_drag.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A page with one line of text to edit in place, and an empty second page to split off.
std::string paragraph_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 5 0 R "
      "/Resources << /Font << /F1 3 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 30 260 Td (A line to drag) Tj ET\n");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>");
  return pdf.build("/Root 1 0 R");
}

class DragSpeedsWindow : public WindowSession {
 protected:
  void SetUp() override {
    std::vector<std::uint8_t> rgba(60 * 40 * 4, 255);
    auto png = engine::encode_page_png(60, 40, rgba);
    ASSERT_TRUE(png.has_value());
    std::ofstream(picture(), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    std::ofstream(document(), std::ios::binary) << paragraph_pages();
    start_window({{"QUIRELET_DIALOG_ANSWERS", answers().string()}});
    if (IsSkipped() || HasFatalFailure()) return;
    ok({"open", "path=" + document().string()});
    state_with_page();
  }

  void press(const std::string& label) {
    const auto rect = widget_rect(label);
    ASSERT_TRUE(rect.has_value()) << label;
    ok({"click", "x=" + std::to_string(((*rect)[0].get<double>() + (*rect)[2].get<double>()) / 2),
        "y=" + std::to_string(((*rect)[1].get<double>() + (*rect)[3].get<double>()) / 2)});
  }

  // The paragraph editor open on the page's one line, with its format rows in the tools panel.
  void edit_the_paragraph() {
    ok({"click", "label=Edit"});
    state_when([](const json& s) { return s["chrome"]["tools_panel_tool"] == "edit"; }, "the edit tools never opened");
    command("edit.edit_text");
    const json state = state_when([](const json& s) { return s["content_edit"]["paragraphs"].size() == 1; },
                                  "the paragraph was never found");
    const json box = state["content_edit"]["paragraphs"][0]["rect"];
    ok({"click", "x=" + std::to_string((box[0].get<double>() + box[2].get<double>()) / 2),
        "y=" + std::to_string((box[1].get<double>() + box[3].get<double>()) / 2)});
    state_when([](const json& s) { return !s["content_edit"]["paragraph_editor"].is_null(); },
               "the paragraph editor never opened");
  }

  // A picture added to the page and selected, with its crop row in the tools panel.
  void add_a_picture() {
    ok({"key", "key=Escape"});
    std::ofstream(answers(), std::ios::app) << picture().string() << "\n";
    command("edit.image");
    state_when([](const json& s) { return !s["documents"].empty() && s["documents"][0]["dirty"].get<bool>(); },
               "the picture was never added");
  }

  void close_dialog() {
    ok({"key", "key=Escape"});
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog never closed");
  }

  fs::path document() const { return scratch_.path() / "pages.pdf"; }
  fs::path picture() const { return scratch_.path() / "white.png"; }
  fs::path answers() const { return scratch_.path() / "answers.txt"; }
};

TEST_F(DragSpeedsWindow, EachNumberBoxMovesAtItsOwnSpeed) {
  struct Case {
    const char* field;
    // Run before the field is dragged, to bring it on screen; none when the last one's did.
    std::function<void()> reach;
    double per_point;
  };
  const Case cases[] = {
      {"Character spacing", [&] { edit_the_paragraph(); }, 0.1},
      {"Horizontal scale", nullptr, 1},
      {"Crop left", [&] { add_a_picture(); }, 0.5},
      {"At most",
       [&] {
         command("page.split");
         state_when([](const json& s) { return s["dialog"] == "Split"; }, "the split dialog never opened");
         press("File size");
       },
       0.1},
      {"Size",
       [&] {
         close_dialog();
         command("edit.header_footer");
       },
       0.5},
      {"Top", nullptr, 0.05},
      {"Left", nullptr, 0.05},
      {"gray-ppi",
       [&] {
         close_dialog();
         command("optimize.advanced");
       },
       1},
      {"Custom zoom",
       [&] {
         close_dialog();
         command("app.preferences");
       },
       1},
  };
  const auto call = [this](std::vector<std::string> words) { return ok(std::move(words)); };
  const auto number = [](const std::string& shown) { return std::stod(shown.empty() ? "nan" : shown); };
  constexpr double kBy = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    if (c.reach) c.reach();
    if (HasFatalFailure()) return;
    const json field = number_field_named(call, c.field);
    ASSERT_TRUE(field.is_object()) << "no number box " << c.field;
    const double before = number(field.value("value", ""));
    const double after = number(dragged_field_value(call, c.field, kBy));
    // The toolkit may keep the first few points of a drag to tell it from a click.
    EXPECT_LE(after - before, kBy * c.per_point + 1e-9);
    EXPECT_GE(after - before, (kBy - 4) * c.per_point - 1e-9);
  }
}

}  // namespace
}  // namespace quirelet::gui
