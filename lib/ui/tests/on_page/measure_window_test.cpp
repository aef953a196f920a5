// Measuring in the real window under its own X server, driven by Vellumor-cli ui: the drawing
// scale calibrated from two snapped points and applied, a distance, a perimeter and an area
// clicked near the drawing's corners, saved, and read back by the automation tools, which give
// the same figures for the same points; the CSV export through the scripted save dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <system_error>

#include "page_view_window.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::kChildSanitizers;
using view_testing::rect_of;

constexpr double kPageHeight = 200;

// One 300 x 200 page with an L of two lines: (30, 40) to (230, 40) to (230, 160), and in its top
// right corner a viewport without a scale.
std::string drawing_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
      "/VP [<< /Type /Viewport /BBox [250 150 300 200] >>] >>");
  pdf.add_stream("", "2 w 30 40 m 230 40 l 230 160 l S\n");
  return pdf.build("/Root 1 0 R");
}

class MeasureWindow : public view_testing::PageViewWindow {
 protected:
  void start_measuring(const std::string& bytes = drawing_pdf()) {
    auto server = ui::testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    std::ofstream(file(), std::ios::binary) << bytes;
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["XDG_DATA_HOME"] = (scratch_.path() / "xdg").string();
    env["QUIRELET_DIALOG_ANSWERS"] = answers().string();
    auto running = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", control().string()}, env,
                                                      scratch_.path() / "window.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(control()));
    ok({"open", "path=" + file().string()});
    ok({"set", "key=zoom", "value=100"});
  }

  // Reads the page's place on screen once the view has settled after the panel opened.
  void locate_page() {
    page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
    ASSERT_TRUE(page_.is_array());
  }

  // The screen point of a PDF point of the page at 100 %.
  std::vector<std::string> at(double x, double y) const {
    const double s = 4.0 / 3.0;
    return {"x=" + std::to_string(page_[0].get<double>() + x * s),
            "y=" + std::to_string(page_[1].get<double>() + (kPageHeight - y) * s)};
  }
  void click(double x, double y, int count = 1) {
    auto where = at(x, y);
    where.insert(where.begin(), "click");
    if (count > 1) where.push_back("count=" + std::to_string(count));
    ok(where);
  }
  void move(double x, double y) {
    auto where = at(x, y);
    where.insert(where.begin(), "move");
    ok(where);
  }
  json measuring() { return ok({"state"})["measure"]; }

  std::filesystem::path answers() const { return scratch_.path() / "answers.txt"; }

  json page_;
};

TEST_F(MeasureWindow, SnappedMeasurementsAreSavedWithTheFiguresTheToolsComputeForTheSamePoints) {
  start_measuring();
  ok({"command", "id=measure.distance"});
  EXPECT_EQ(ok({"state"})["chrome"]["tools_panel_tool"], "measure");
  EXPECT_EQ(view()["tool"], "measure.distance");
  locate_page();

  // The panel's kind buttons show the kind in use and choose another.
  const auto kind_button = [&](const std::string& label) {
    const json found = ok({"inspect", "query=" + label});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "") == label && w.contains("selected")) return w;
    }
    ADD_FAILURE() << "no kind button " << label;
    return json::object();
  };
  EXPECT_EQ(kind_button("Distance").value("selected", false), true);
  ok({"click", "id=" + kind_button("Perimeter").value("id", std::string())});
  EXPECT_EQ(view()["tool"], "measure.perimeter");
  EXPECT_EQ(kind_button("Perimeter").value("selected", false), true);
  EXPECT_EQ(kind_button("Distance").value("selected", true), false);
  ok({"command", "id=measure.distance"});

  // Snapping: a little off a corner is the corner, a little off the middle is the middle.
  struct Hover {
    double x, y;
    const char* kind;
    double sx, sy;
  };
  const Hover hovers[] = {
      {32, 42, "endpoint", 30, 40}, {131, 38, "midpoint", 130, 40}, {228, 98, "midpoint", 230, 100}};
  for (const Hover& h : hovers) {
    SCOPED_TRACE(h.kind);
    move(h.x, h.y);
    const json pointer = measuring()["pointer"];
    ASSERT_TRUE(pointer.is_object());
    EXPECT_EQ(pointer["snap"], h.kind);
    EXPECT_NEAR(pointer["point"][0].get<double>(), h.sx, 1e-9);
    EXPECT_NEAR(pointer["point"][1].get<double>(), h.sy, 1e-9);
  }

  // A first click inside a viewport without a scale places nothing and says why.
  click(270, 180);
  EXPECT_TRUE(measuring()["points"].empty());
  EXPECT_EQ(measuring()["notice"], "viewport has no measurement scale");

  // Calibration: the two ends of the lower line are 200 page points apart; 200 pt = 1 in.
  ok({"click", "label=Calibrate from two points"});
  EXPECT_EQ(view()["tool"], "measure.calibrate");
  click(32, 42);
  click(228, 41);
  EXPECT_NEAR(measuring()["page_distance"].get<double>(), 200, 1e-6);
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false) << "a calibration writes nothing";
  ok({"click", "label=Apply scale"});
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], true);

  // A distance finishes on its second click; choosing a kind abandons a half-drawn one.
  ok({"command", "id=measure.distance"});
  click(31, 41);
  EXPECT_EQ(measuring()["points"].size(), 1u);
  ok({"command", "id=measure.area"});
  EXPECT_TRUE(measuring()["points"].empty());
  EXPECT_EQ(view()["tool"], "measure.area");
  ok({"command", "id=measure.distance"});
  click(31, 41);
  ok({"key", "key=Escape"});
  EXPECT_TRUE(measuring()["points"].empty()) << "Escape cancels";
  EXPECT_EQ(view()["tool"], "measure.distance") << "the measuring tool stays in hand for the next one";
  // With Shift held the next vertex keeps its distance from the first (30, 40) and turns to the
  // nearest 45 degrees: across, diagonally, down.
  struct Turn {
    double x, y;
    double tx, ty;
  };
  const double diagonal = std::hypot(120.0, 110.0) / std::sqrt(2.0);
  const Turn turns[] = {{150, 70, 30 + std::hypot(120.0, 30.0), 40},
                        {150, 150, 30 + diagonal, 40 + diagonal},
                        {45, 160, 30, 40 + std::hypot(15.0, 120.0)}};
  for (const Turn& t : turns) {
    SCOPED_TRACE(std::to_string(t.x) + "," + std::to_string(t.y));
    ok({"command", "id=measure.perimeter"});
    click(31, 41);
    const auto off = at(t.x, t.y);
    const std::string spot = "[" + off[0].substr(2) + "," + off[1].substr(2) + "]";
    ok({"drag", "from=" + spot, "to=" + spot, "steps=1", "modifiers=[\"shift\"]"});
    const json turned = measuring()["points"];
    ASSERT_EQ(turned.size(), 2u) << turned.dump();
    EXPECT_NEAR(turned[1][0].get<double>(), t.tx, 0.5);
    EXPECT_NEAR(turned[1][1].get<double>(), t.ty, 0.5);
    ok({"key", "key=Escape"});
  }
  ok({"command", "id=measure.distance"});
  click(31, 41);
  click(229, 39);
  EXPECT_TRUE(measuring()["points"].empty());

  // A perimeter grows click by click and a double click on its last vertex finishes it without
  // doubling the vertex; the live value follows the pointer.
  ok({"command", "id=measure.perimeter"});
  click(31, 42);
  click(228, 41);
  move(229, 158);
  EXPECT_EQ(measuring()["live"], "1.60 in");
  screenshot("perimeter.png");
  click(229, 158, 2);
  EXPECT_TRUE(measuring()["points"].empty());

  // An area closes on a click near its first vertex; one vertex is not enough for another.
  ok({"command", "id=measure.area"});
  click(29, 41);
  click(231, 39);
  click(229, 161);
  click(31, 39);
  EXPECT_TRUE(measuring()["points"].empty());
  click(229, 99);
  // Enter finishes only with enough vertices.
  ok({"key", "key=Enter"});
  EXPECT_EQ(measuring()["notice"], "This measurement needs at least 3 points.");
  EXPECT_EQ(measuring()["points"].size(), 1u);
  ok({"key", "key=Backspace"});
  EXPECT_TRUE(measuring()["points"].empty());

  // A saved measurement chosen in the panel shows its reading and puts the tool down.
  // A line without a label still ends in the space before it.
  ok({"click", "label=Page 1: 1.60 in "});
  EXPECT_EQ(measuring()["live"], "1.60 in");
  EXPECT_EQ(view()["tool"], "select");
  screenshot("chosen.png");

  ok({"command", "id=file.save"});
  ASSERT_EQ(ok({"state"})["documents"][0]["dirty"], false);

  // The saved measurements, then the tools' own for the corner points, on the saved file.
  const json points_distance = json::array({json::array({30, 160}), json::array({230, 160})});
  const json points_l = json::array({json::array({30, 160}), json::array({230, 160}), json::array({230, 40})});
  const std::vector<json> steps = run_script(json::array({
      {{"tool", "doc_open"}, {"args", {{"path", "doc.pdf"}}}},
      {{"tool", "measure_list"}, {"args", {{"doc", 1}}}},
      {{"tool", "measure_distance"}, {"args", {{"doc", 1}, {"page", 1}, {"points", points_distance}}}},
      {{"tool", "measure_perimeter"}, {"args", {{"doc", 1}, {"page", 1}, {"points", points_l}}}},
      {{"tool", "measure_area"}, {"args", {{"doc", 1}, {"page", 1}, {"points", points_l}}}},
      {{"tool", "measure_list"}, {"args", {{"doc", 1}}}},
  }));
  ASSERT_EQ(steps.size(), 6u);
  const json& saved = steps[1]["measurements"];
  const json& computed = steps[5]["measurements"];
  ASSERT_EQ(saved.size(), 3u) << steps[1].dump();
  ASSERT_EQ(computed.size(), 6u) << steps[5].dump();
  const char* labels[] = {"1.00 in", "1.60 in", "0.30 in^2"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(labels[i]);
    const json& mine = saved[i];
    const json& theirs = computed[i + 3];
    EXPECT_EQ(mine["reading"]["label"], labels[i]);
    EXPECT_EQ(mine["reading"]["kind"], theirs["reading"]["kind"]);
    EXPECT_NEAR(mine["reading"]["value"].get<double>(), theirs["reading"]["value"].get<double>(), 1e-9);
    EXPECT_EQ(mine["scale"]["ratio"], "1 pt = 0.005 in");
    ASSERT_EQ(mine["points"].size(), theirs["points"].size());
    for (std::size_t p = 0; p < mine["points"].size(); ++p) {
      EXPECT_NEAR(mine["points"][p][0].get<double>(), theirs["points"][p][0].get<double>(), 1e-9);
      EXPECT_NEAR(mine["points"][p][1].get<double>(), theirs["points"][p][1].get<double>(), 1e-9);
    }
  }
  if (testing::qpdf_available()) {
    const testing::QpdfRun check = testing::run_qpdf("--check", testing::read_file(file()), testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
  }

  // The export writes the saved measurements where the save dialog answers.
  const auto csv = scratch_.path() / "out" / "m.csv";
  std::filesystem::create_directories(csv.parent_path());
  std::ofstream(answers()) << csv.string() << "\n" << (scratch_.path() / "missing" / "m.csv").string() << "\n";
  ok({"click", "label=Export measurements as CSV"});
  ASSERT_TRUE(ui::testing::wait_for_file(csv));
  for (int i = 0; i < 100 && ok({"state"})["notice"] != "Saved measurements."; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(ok({"state"})["notice"], "Saved measurements.");
  const std::string text = testing::text_of(testing::read_file(csv));
  EXPECT_TRUE(text.starts_with("Page,Index,Type,Value,Unit,Label,Author,Scale\r\n")) << text;
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 4u) << text;
  for (const char* row : {"\r\n1,1,distance,", "\r\n1,2,perimeter,", "\r\n1,3,area,"}) {
    EXPECT_NE(text.find(row), std::string::npos) << row << " in " << text;
  }
  // A folder that does not exist: the notice is the write error alone, and no file appears.
  ok({"command", "id=measure.export"});
  json state = ok({"state"});
  for (int i = 0; i < 100 && state["notice"] == "Saved measurements."; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state = ok({"state"});
  }
  EXPECT_EQ(state["notice"], std::make_error_code(std::errc::no_such_file_or_directory).message());
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "missing"));

  // The saved measurements are buttons; the one clicked is the chosen one, a second click keeps
  // it chosen, and choosing another line moves the choice there.
  const auto saved_rows = [&] {
    std::vector<json> rows;
    const json found = ok({"inspect", "query=Page"});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "").starts_with("Page 1: ")) rows.push_back(w);
    }
    return rows;
  };
  const std::vector<json> rows = saved_rows();
  ASSERT_EQ(rows.size(), 3u);
  for (const json& row : rows) EXPECT_EQ(row.value("role", ""), "Button") << row.dump();
  const std::string second = rows[1]["label"];
  const std::string third = rows[2]["label"];
  json chosen_second;
  for (const std::string& label : {second, second, third}) {
    ok({"click", "label=" + label});
    json whole = ok({"state"});
    const json chosen = whole["measure"]["selected"];
    ASSERT_TRUE(chosen.is_object()) << label;
    EXPECT_EQ(chosen["page"], 1) << label;
    // Choosing shows the measurement, selects its comment (the window counts comments from 1, the
    // list from 0) and hands the page back to the plain tool.
    EXPECT_EQ(whole["quick_tool"], "select") << label;
    EXPECT_EQ(whole["active"]["selected_comment"],
              json({{"page", chosen["page"]}, {"index", chosen["index"].get<int>() + 1}}))
        << label;
    if (label == second) {
      if (!chosen_second.is_null()) {
        EXPECT_EQ(chosen, chosen_second) << "a second click keeps the choice";
      }
      chosen_second = chosen;
    } else {
      EXPECT_NE(chosen, chosen_second) << "another line moves the choice";
    }
  }

  // The sensitivity slider dragged to its low end: the point that snapped to the corner above
  // stays where the pointer is.
  ok({"command", "id=measure.distance"});
  json track;
  const json found = ok({"inspect", "query=Sensitivity"});
  for (const json& w : found["widgets"]) {
    if (w.value("label", "") == "Sensitivity" && w.value("role", "") == "TextInput") track = w["rect"];
  }
  ASSERT_TRUE(track.is_array());
  const double middle = (track[1].get<double>() + track[3].get<double>()) / 2;
  const auto point = [](double x, double y) { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; };
  ok({"drag", "from=" + point((track[0].get<double>() + track[2].get<double>()) / 2, middle),
      "to=" + point(track[0].get<double>() - 20, middle)});
  move(32, 42);
  EXPECT_TRUE(measuring()["pointer"]["snap"].is_null()) << measuring().dump();
}

// A key the measuring tool acts on is its own: the measurement chosen in the panel, whose comment
// stays selected, is neither deleted by the Backspace that takes back a vertex nor let go by the
// Escape that abandons a measurement or the Enter that finishes one.
TEST_F(MeasureWindow, KeysThatActOnTheMeasurementLeaveTheSelectedCommentAlone) {
  start_measuring();
  ok({"command", "id=measure.distance"});
  locate_page();
  click(31, 41);
  click(229, 39);
  std::string saved;
  const json found = ok({"inspect", "query=Page 1: "});
  for (const json& w : found["widgets"]) {
    if (w.value("label", "").starts_with("Page 1: ")) saved = w.value("id", std::string());
  }
  ASSERT_FALSE(saved.empty());
  ok({"click", "id=" + saved});
  const auto selected = [&] { return ok({"state"})["active"]["selected_comment"]; };
  const auto measurements = [&] {
    return run_script(json::array(
        {{{"tool", "doc_open"}, {"args", {{"path", "doc.pdf"}}}}, {{"tool", "measure_list"}, {"args", {{"doc", 1}}}}}));
  };
  const json chosen = selected();
  ASSERT_TRUE(chosen.is_object());

  struct Step {
    const char* key;
    std::size_t points_before;
    std::size_t points_after;
  };
  const Step steps[] = {{"Backspace", 2, 1}, {"Escape", 1, 0}, {"Enter", 2, 0}};
  ok({"command", "id=measure.perimeter"});
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    if (measuring()["points"].empty()) click(31, 41);
    if (step.points_before == 2) click(229, 39);
    ASSERT_EQ(measuring()["points"].size(), step.points_before);
    ok({"key", std::string("key=") + step.key});
    EXPECT_EQ(measuring()["points"].size(), step.points_after);
    EXPECT_EQ(selected(), chosen);
  }
  ok({"command", "id=file.save"});
  const std::vector<json> kept = measurements();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1]["measurements"].size(), 2u) << kept[1].dump();

  // With nothing placed, Backspace is the selected comment's again.
  ok({"key", "key=Backspace"});
  EXPECT_TRUE(selected().is_null());
  ok({"command", "id=file.save"});
  EXPECT_EQ(measurements()[1]["measurements"].size(), 1u);
}

TEST_F(MeasureWindow, ADocumentThatForbidsCommentsTakesNoMeasurement) {
  if (!testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const testing::QpdfRun locked =
      testing::run_qpdf("--encrypt '' owner 256 --annotate=n --", testing::byte_vector(drawing_pdf()));
  ASSERT_EQ(locked.exit_code, 0) << locked.messages;
  start_measuring(testing::text_of(locked.output));
  ASSERT_TRUE(view().is_object()) << ok({"state"}).dump();
  const view_testing::CliAnswer refused =
      cli({"ui", "--control", control().string(), "command", "id=measure.distance"});
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_NE(refused.error.find("disabled"), std::string::npos) << refused.error;
  EXPECT_EQ(view()["tool"], "select");
  // The panel still offers calibration, but clicks on the page place nothing.
  if (ok({"inspect", "query=Measure objects"})["widgets"].empty()) ok({"click", "label=View more"});
  ok({"click", "label=Measure objects"});
  ok({"click", "label=Calibrate from two points"});
  EXPECT_EQ(view()["tool"], "measure.calibrate");
  locate_page();
  click(32, 42);
  click(228, 41);
  const json state = measuring();
  ASSERT_TRUE(state.is_object()) << ok({"state"}).dump();
  EXPECT_TRUE(state["points"].empty());
  EXPECT_TRUE(state["pointer"].is_null());
  EXPECT_NEAR(state["page_distance"].get<double>(), 72, 1e-9);
  const json apply = ok({"inspect", "query=Apply scale"})["widgets"];
  ASSERT_EQ(apply.size(), 1u);
  EXPECT_EQ(apply[0].value("enabled", true), false) << apply.dump();
}

// The notice about the page's drawing is given once, when the page's snapping geometry is read:
// a later notice (the scale a click could not read, the points still missing) stays while the
// pointer moves on over the page.
TEST_F(MeasureWindow, ALaterNoticeStaysOverTheNoticeAboutThePagesDrawing) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents [4 0 R 5 0 R] "
      "/VP [<< /Type /Viewport /BBox [250 150 300 200] >>] >>");
  pdf.add_stream("", "2 w 30 40 m 230 40 l 230 160 l S\n");
  pdf.add_stream("/Filter /NoSuchDecode", "no filter reads this");
  start_measuring(pdf.build("/Root 1 0 R"));
  ok({"command", "id=measure.perimeter"});
  locate_page();
  move(100, 100);
  EXPECT_EQ(measuring()["notice"], "Some page content couldn't be read; snapping uses the rest.");
  struct Later {
    const char* name;
    double x, y;  // the click
    bool enter;   // Enter after the click
    const char* notice;
  };
  const Later cases[] = {
      {"a viewport without a scale", 270, 180, false, "viewport has no measurement scale"},
      {"one point of a perimeter", 100, 100, true, "This measurement needs at least 2 points."},
  };
  for (const Later& c : cases) {
    SCOPED_TRACE(c.name);
    click(c.x, c.y);
    if (c.enter) ok({"key", "key=Enter"});
    move(120, 90);
    move(110, 80);
    EXPECT_EQ(measuring()["notice"], c.notice);
    ok({"key", "key=Escape"});
  }
}

// A typed drawing scale stays when the page changes, unless the new page's viewport has a scale
// of its own, which then fills the fields.
TEST_F(MeasureWindow, ChangingPagesKeepsATypedScaleUnlessTheNewPageHasAViewportScale) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /VP [<< /Type /Viewport /BBox [0 0 300 200] "
      "/Measure << /Type /Measure /Subtype /RL /R (1 pt = 0.5 ft) /X [<< /U (ft) /C 0.5 /D 100 >>] "
      "/D [<< /U (ft) /C 1 /D 100 >>] /A [<< /U (sq ft) /C 1 >>] >> >>] >>");
  start_measuring(pdf.build("/Root 1 0 R"));
  ok({"command", "id=measure.distance"});
  const auto go_to_page = [&](int page) {
    ok({"click", "label=Current page"});
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"type", "text=" + json(std::to_string(page)).dump()});
    ok({"key", "key=Enter"});
    settled([&](const json& s) { return s["page"] == page; });
  };
  ok({"click", "label=Real length", "count=2"});
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=" + json("3").dump()});
  ok({"key", "key=Enter"});
  ASSERT_NEAR(measuring()["real_distance"].get<double>(), 3, 1e-9);
  go_to_page(2);
  EXPECT_NEAR(measuring()["real_distance"].get<double>(), 3, 1e-9) << "a page without a viewport keeps the scale";
  EXPECT_EQ(measuring()["unit"], "in");
  go_to_page(3);
  EXPECT_NEAR(measuring()["page_distance"].get<double>(), 72, 1e-9);
  EXPECT_NEAR(measuring()["real_distance"].get<double>(), 36, 1e-9) << "72 points at half a foot each";
  EXPECT_EQ(measuring()["unit"], "ft");
}

}  // namespace
}  // namespace quirelet::gui
