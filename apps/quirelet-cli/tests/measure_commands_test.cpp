// The measurement tools on the real program: adding, reading, listing and exporting measurements,
// defining scales with viewports and snapping to the drawing, with the saved file checked by qpdf.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Page 1 draws a line from (72, 692) to (216, 692) and a 72-point square; page 2 is turned a
// quarter and empty.
std::string drawing_pages() {
  // The tools measure from the top of the page while the content stream counts from the bottom. On
  // a page 792 high the line at y 692 is therefore at 100 in the scripts, and the square from y
  // 500 to 572 runs from 220 to 292. Moving the drawing means changing the points in the tests as
  // well.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 >>");
  pdf.add_stream("", "72 692 m 216 692 l S 300 500 72 72 re S\n");
  return pdf.build("/Root 1 0 R");
}

// Binary mode keeps the `\r\n` line ends that the CSV comparison expects. A file that cannot be
// opened gives an empty string, which then fails that comparison.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using MeasureCommands = ProgramFolder;

TEST_F(MeasureCommands, ScriptMeasuresListsExportsAndSaves) {
  write("a.pdf", drawing_pages());
  // Step n prints steps[n - 1], and the checks below use those positions, so a step put in the
  // middle moves them all. Page 1 gets no scale of its own and shows the default of 1/72 inch per
  // point, while page 2 is given half a foot per point before it is measured.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "measure_distance", "args": {"doc": 1, "page": 1, "points": [[72, 100], [216, 100]], "label": "=wall"}},
    {"tool": "measure_area", "args": {"doc": 1, "page": 1, "points": [[300, 220], [372, 220], [372, 292], [300, 292]],
                                      "author": ""}},
    {"tool": "measure_scale", "args": {"doc": 1, "page": 2, "units_per_point": 0.5, "unit": "ft", "precision": 1}},
    {"tool": "measure_perimeter", "args": {"doc": 1, "page": 2, "points": [[10, 10], [110, 10], [110, 30]]}},
    {"tool": "measure_info", "args": {"doc": 1, "page": 1, "points": [[0, 0]], "type": "perimeter"}},
    {"tool": "measure_scale", "args": {"doc": 1, "page": 2, "at": [50, 50]}},
    {"tool": "measure_list", "args": {"doc": 1}},
    {"tool": "measure_list", "args": {"doc": 1, "page": 0}},
    {"tool": "measure_list", "args": {"doc": 1, "page": 9}},
    {"tool": "measure_snap", "args": {"doc": 1, "page": 1, "at": [73, 101]}},
    {"tool": "measure_snap", "args": {"doc": 1, "page": 1, "at": [144, 103], "endpoints": false}},
    {"tool": "measure_snap", "args": {"doc": 1, "page": 1, "at": [144, 103], "endpoints": false, "midpoints": false,
                                      "intersections": false, "paths": false}},
    {"tool": "measure_export", "args": {"doc": 1, "out": "m.csv"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  // Without `this->` the name would mean the variable being declared, not the fixture's method.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  // An assertion, not an expectation: the vector is indexed up to 13 below, and reading past its
  // end is undefined.
  ASSERT_EQ(steps.size(), 15u) << run.out;
  EXPECT_EQ(steps[1].at("undo"), "Measure distance");
  EXPECT_EQ(steps[2].at("undo"), "Measure area");
  EXPECT_EQ(steps[3].at("undo"), "Set measurement scale");
  EXPECT_EQ(steps[3].at("scale").at("ratio"), "1 pt = 0.5 ft");
  EXPECT_EQ(steps[3].at("scale").at("area_unit"), "ft^2");
  EXPECT_EQ(steps[4].at("undo"), "Measure perimeter");

  // A single point is enough for a perimeter reading, which is then 0 with angle 0. measure_info
  // only reads: the listing further down still counts three measurements, those of the distance,
  // area and perimeter steps.
  const Json& info = steps[5];
  EXPECT_EQ(info.at("reading").at("kind"), "perimeter");
  EXPECT_EQ(info.at("reading").at("value"), 0);
  EXPECT_EQ(info.at("reading").at("angle"), 0);
  EXPECT_EQ(info.at("scale").at("unit"), "in");
  // With only `at` given, measure_scale reports the scale in force at that point instead of
  // setting one. Here it is the one that step 4 put on page 2.
  EXPECT_EQ(steps[6].at("scale").at("unit"), "ft");

  const Json& all = steps[7];
  ASSERT_EQ(all.at("count"), 3) << all.dump();
  const Json& wall = all.at("measurements").at(0);
  EXPECT_EQ(wall.at("label"), "=wall");
  // A call without `author` gets the program's name, while an author passed as an empty string
  // stays empty, as the square below shows.
  EXPECT_EQ(wall.at("author"), "Vellumor");
  EXPECT_EQ(wall.at("page"), 1);
  EXPECT_EQ(wall.at("index"), 1);
  // 216 - 72 = 144 points, at 72 points to the inch, make 2 inches.
  EXPECT_EQ(wall.at("reading").at("label"), "2.00 in");
  EXPECT_NEAR(wall.at("points").at(1).at(0).get<double>(), 216, 1e-9);
  EXPECT_NEAR(wall.at("points").at(1).at(1).get<double>(), 100, 1e-9);
  const Json& square = all.at("measurements").at(1);
  EXPECT_EQ(square.at("author"), "");
  // The square is 72 points, or one inch, on a side.
  EXPECT_EQ(square.at("reading").at("label"), "1.00 in^2");
  // 100 + 20 display points on the rotated page at half a foot per point.
  const Json& feet = all.at("measurements").at(2);
  EXPECT_EQ(feet.at("page"), 2);
  // The one decimal comes from `precision` 1 in the scale step; page 1 shows two with the default
  // scale.
  EXPECT_EQ(feet.at("reading").at("label"), "60.0 ft");
  // Page 0 lists the two measurements of page 1. Page 9, past the end of the document, gives an
  // empty list and not an error.
  EXPECT_EQ(steps[8].at("count"), 2);
  EXPECT_EQ(steps[9].at("count"), 0);
  EXPECT_EQ(steps[9].at("unsupported"), Json::array());

  // Near the line's start: its end point. Above its middle with ends off: the middle.
  EXPECT_EQ(steps[10].at("snap").at("kind"), "endpoint");
  // The point asked for, (73, 101), is one point off in both directions, and the answer is the
  // exact end of the line.
  EXPECT_EQ(steps[10].at("snap").at("point"), Json::array({72, 100}));
  // One segment for the line and four for the sides of the square.
  EXPECT_EQ(steps[10].at("segments"), 5);
  EXPECT_EQ(steps[10].at("truncated"), false);
  EXPECT_EQ(steps[11].at("snap").at("kind"), "midpoint");
  // The middle of the line is at (72 + 216) / 2 = 144, and the point asked for lies 3 below it,
  // which is the distance reported. With end points left on, the kind of snap could no longer be
  // told from this step.
  EXPECT_EQ(steps[11].at("snap").at("point"), Json::array({144, 100}));
  EXPECT_NEAR(steps[11].at("snap").at("distance").get<double>(), 3, 1e-9);
  // With all four kinds turned off there is nothing to snap to. The step still succeeds and
  // carries a `snap` key holding null, which `at` relies on.
  EXPECT_TRUE(steps[12].at("snap").is_null());
  EXPECT_EQ(steps[12].at("intersection_limited"), false);

  EXPECT_EQ(steps[13].at("count"), 3);
  // The export gives the number of unsupported measurements, whereas measure_list gives an array
  // describing them.
  EXPECT_EQ(steps[13].at("unsupported"), 0);
  // The label `=wall` is written with an apostrophe in front, so that a spreadsheet takes it as
  // text and not as a formula. Values are plain numbers, 2 and not `2.00`, with the unit in a
  // column of its own, and the default scale is written with all its digits.
  EXPECT_EQ(read_text(path("m.csv")),
            "Page,Index,Type,Value,Unit,Label,Author,Scale\r\n"
            "1,1,distance,2,\"in\",\"'=wall\",\"Vellumor\",\"1 pt = 0.013888888888888888 in\"\r\n"
            "1,2,area,1,\"in^2\",\"\",\"\",\"1 pt = 0.013888888888888888 in\"\r\n"
            "2,1,perimeter,60,\"ft\",\"\",\"Vellumor\",\"1 pt = 0.5 ft\"\r\n");

  const std::string out = path("out.pdf");
  // Only the qpdf check depends on qpdf being installed; the comparison after reopening runs
  // without it.
  if (quirelet::testing::qpdf_available()) {
    EXPECT_TRUE(qpdf_checks(out));
  }
  // Reopened from the saved file, the measurements read back the same.
  const std::string reread = write("reread.json", R"([{"tool": "doc_open", "args": {"path": "out.pdf"}},
    {"tool": "measure_list", "args": {"doc": 1}}])");
  const auto again = this->run({"run", "--script", reread, "--root", folder_.string()});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  const std::vector<Json> reread_steps = printed_steps(again.out);
  ASSERT_EQ(reread_steps.size(), 2u);
  // The arrays are compared whole and without a tolerance, so points, readings, labels and authors
  // must all survive saving and loading exactly.
  EXPECT_EQ(reread_steps[1].at("measurements"), all.at("measurements"));
}

// Measurement annotations that cannot be read are listed as unsupported, by their page and their
// index among the page's annotations, and a page filter keeps only that page's.
TEST_F(MeasureCommands, UnreadableMeasurementsAreListedAsUnsupported) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
  // Both pages refer to the same annotation, object 5. On page 2 it comes after the note, object
  // 6, which is what tells an index among annotations from one among measurements.
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 5 0 R] >>");
  // The /LineDimension intent marks the line as a measurement, but it has no /Measure dictionary,
  // hence the reason `measurement has no scale`.
  pdf.add("<< /Type /Annot /Subtype /Line /IT /LineDimension /Rect [0 0 10 10] /L [0 0 10 10] >>");
  // A plain note is no measurement and is not reported, yet it takes index 1 on page 2 and leaves
  // index 2 to the line.
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [20 20 40 40] >>");
  write("u.pdf", pdf.build("/Root 1 0 R"));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "u.pdf"}},
    {"tool": "measure_list", "args": {"doc": 1}},
    {"tool": "measure_list", "args": {"doc": 1, "page": 2}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 3u) << run.out;
  const Json first{{"index", 1}, {"page", 1}, {"reason", "measurement has no scale"}};
  const Json second{{"index", 2}, {"page", 2}, {"reason", "measurement has no scale"}};
  // `count` covers the readable measurements only, so it is 0 although two entries are listed as
  // unsupported.
  EXPECT_EQ(steps[1].at("count"), 0);
  EXPECT_EQ(steps[1].at("unsupported"), Json::array({first, second}));
  EXPECT_EQ(steps[2].at("unsupported"), Json::array({second}));
}

// A measurement whose vertices cannot be mapped back to its page's measuring coordinates ends the
// whole listing with the mapping's text; a listing of another page does not reach it.
TEST_F(MeasureCommands, AnUnmappableMeasurementEndsTheListing) {
  // A complete measurement: 72 points long at 0.013888888888888888 inch per point, which reads as
  // 1.00 in. It is added twice, as objects 5 and 6, so the two pages differ only in their
  // /UserUnit.
  const std::string line =
      "<< /Type /Annot /Subtype /Line /IT /LineDimension /Rect [0 0 80 10] /L [0 0 72 0] /Measure << /Type /Measure "
      "/Subtype /RL /R (1 pt = 0.013888888888888888 in) /X [<< /Type /NumberFormat /U (in) /C 0.013888888888888888 "
      "/D 100 /F /D >>] /D [<< /Type /NumberFormat /U (in) /C 1 /D 100 /F /D >>] /A [<< /Type /NumberFormat "
      "/U (in^2) /C 1 /D 100 /F /D >>] >> >>";
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
  // A negative /UserUnit cannot scale a page, so the vertices on this page have no measuring
  // coordinates.
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /UserUnit -1 /Annots [6 0 R] >>");
  pdf.add(line);
  pdf.add(line);
  write("m.pdf", pdf.build("/Root 1 0 R"));
  // The same file lists without trouble as long as the filter stays on page 1, which shows that
  // the failure below comes from page 2 alone.
  const std::string one_page = write("one.json", R"([{"tool": "doc_open", "args": {"path": "m.pdf"}},
    {"tool": "measure_list", "args": {"doc": 1, "page": 1}}])");
  const auto listed = this->run({"run", "--script", one_page, "--root", folder_.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const std::vector<Json> steps = printed_steps(listed.out);
  ASSERT_EQ(steps.size(), 2u) << listed.out;
  EXPECT_EQ(steps[1].at("count"), 1);
  EXPECT_EQ(steps[1].at("measurements").at(0).at("reading").at("label"), "1.00 in");

  const std::string every_page = write("all.json", R"([{"tool": "doc_open", "args": {"path": "m.pdf"}},
    {"tool": "measure_list", "args": {"doc": 1}}])");
  const auto failed = this->run({"run", "--script", every_page, "--root", folder_.string()});
  // The good measurement on page 1 does not save the listing: the step fails and the program exits
  // with 1.
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("step 2 (measure_list): invalid page UserUnit"), std::string::npos) << failed.err;
}

TEST_F(MeasureCommands, BadArgumentsAreRefusedWithTheirMessages) {
  write("a.pdf", drawing_pages());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "a.pdf"}}, )";
  // Builds an array of 2049 equal points, one more than the limit of 2048. The first gets no comma
  // in front, so the text stays valid JSON and the refusal is about the count.
  std::string many = "[";
  for (int i = 0; i < 2049; ++i) many += std::string(i ? "," : "") + "[1,1]";
  many += "]";
  // The pairs hold strings, not pointers, because one row is put together with `many` at run time.
  // Several rows also fix the order of the checks: `[[1, 2, 3]]` is a single point, but the
  // complaint is about its coordinates and not about a distance needing two points. A precision of
  // 9 and one of -1 are refused with different texts. The empty message in the last row means that
  // only the exit code is compared.
  const std::pair<std::string, std::string> failures[] = {
      {R"({"tool": "measure_distance", "args": {"doc": 1, "page": 1, "points": []}}])",
       "step 2 (measure_distance): measurement needs points"},
      {R"({"tool": "measure_distance", "args": {"doc": 1, "page": 1, "points": [[1, 2, 3]]}}])",
       "step 2 (measure_distance): each measurement point needs two coordinates"},
      {R"({"tool": "measure_distance", "args": {"doc": 1, "page": 1, "points": [["1", 2]]}}])",
       "step 2 (measure_distance): invalid x coordinate"},
      {R"({"tool": "measure_area", "args": {"doc": 1, "page": 1, "points": [[1, 1e10]]}}])",
       "step 2 (measure_area): measurement coordinates must be finite and within 1e9 points"},
      {R"({"tool": "measure_perimeter", "args": {"doc": 1, "page": 1, "points": )" + many + "}}]",
       "step 2 (measure_perimeter): at most 2048 measurement vertices are allowed"},
      {R"({"tool": "measure_distance", "args": {"doc": 1, "page": 1, "points": [[1, 1], [2, 2], [3, 3]]}}])",
       "step 2 (measure_distance): distance needs exactly two points"},
      {R"({"tool": "measure_distance", "args": {"doc": 1, "page": 1, "points": [[1, 1], [2, 2]], "label": 5}}])",
       "step 2 (measure_distance): label must be a string"},
      {R"({"tool": "measure_info", "args": {"doc": 1, "page": 1, "points": [[1, 1]], "type": "Area"}}])",
       "step 2 (measure_info): type must be distance, perimeter or area"},
      {R"({"tool": "measure_list", "args": {"doc": 1, "page": 1.5}}])",
       "step 2 (measure_list): page must be an integer"},
      {R"({"tool": "measure_scale", "args": {"doc": 1, "page": 1, "precision": 9, "units_per_point": 1}}])",
       "step 2 (measure_scale): precision must be between 0 and 6 decimal places"},
      {R"({"tool": "measure_scale", "args": {"doc": 1, "page": 1, "precision": -1}}])",
       "step 2 (measure_scale): precision must be between 0 and 6"},
      {R"({"tool": "measure_scale", "args": {"doc": 1, "page": 1, "points": [[1, 1], [2, 2], [3, 3]], "distance": 1}}])",
       "step 2 (measure_scale): scale calibration needs exactly two points"},
      {R"({"tool": "measure_scale", "args": {"doc": 1, "page": 1, "points": [[1, 1], [1, 1]], "distance": 1}}])",
       "step 2 (measure_scale): calibration needs two distinct points"},
      {R"({"tool": "measure_scale", "args": {"doc": 1, "page": 1, "points": [[1, 1], [5, 1]]}}])",
       "step 2 (measure_scale): calibration needs a real-world distance"},
      {R"({"tool": "measure_scale", "args": {"doc": 1, "page": 1, "points": [[1, 1], [5, 1]], "units_per_point": 2}}])",
       "step 2 (measure_scale): pass calibration points or units_per_point, not both"},
      {R"({"tool": "measure_scale", "args": {"doc": 1, "page": 1, "units_per_point": 0}}])",
       "step 2 (measure_scale): calibration distance must be finite and positive"},
      // The dispatcher counts a null as absent, so a null `at` never reaches the handler.
      {R"({"tool": "measure_snap", "args": {"doc": 1, "page": 1, "at": null}}])",
       "step 2 (measure_snap): measure_snap: missing argument at"},
      {R"({"tool": "measure_snap", "args": {"doc": 1, "page": 1, "at": [1, 1], "tolerance": 20000}}])",
       "step 2 (measure_snap): snap tolerance must be between 0 and 10000 user units"},
      {R"({"tool": "measure_export", "args": {"doc": 1, "out": "../outside.csv"}}])", ""},
  };
  for (const auto& [step, message] : failures) {
    // Adds the faulty step to the output of a failed check, which otherwise would not tell which
    // row it was.
    SCOPED_TRACE(step);
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1);
    if (!message.empty()) {
      EXPECT_EQ(result.err, "Vellumor-cli: " + message + "\n");
    }
  }
  // `../outside.csv` seen from the root folder is a file in its parent, so that is where a refused
  // export must have left nothing. This covers the last row, whose message is not compared.
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "outside.csv"));
}

}  // namespace
}  // namespace quirelet::cli
