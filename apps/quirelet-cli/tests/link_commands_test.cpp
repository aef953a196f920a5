// The link tools on the real program: adding, editing, deleting and listing links, turning the
// web addresses of the page text into links, and what qpdf reads in the saved file.
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Two pages; the first shows a web address after "Visit " in Helvetica 12 at (72, 700).
std::string text_pages() {
  // References such as `5 0 R` follow the order of the add calls: catalog 1, page tree 2, pages 3
  // and 4, content stream 5, font 6. An object put in between shifts the later numbers, and the
  // references have to follow.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
      "/Resources << /Font << /F1 6 0 R >> >> >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  // The comma directly after the address checks where the finder stops: the created link must end
  // at `docs`.
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Visit https://example.org/docs, today) Tj ET\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

// The Link annotations qpdf finds in the file, as its JSON describes their dictionaries.
std::vector<Json> qpdf_links(const std::string& file) {
  const auto shown = quirelet::testing::run_program({"/usr/bin/qpdf", "--json=1", "--json-key=objects", file});
  std::vector<Json> links;
  // With exceptions off, output that is not JSON becomes a discarded value and an empty list, so
  // the caller's counts fail instead of the parse throwing.
  const Json parsed = Json::parse(shown.output, nullptr, false);
  if (parsed.is_discarded()) return links;
  for (const auto& [key, object] : parsed.at("objects").items()) {
    // `value` throws on anything but a JSON object, so the type is tested first. Only the
    // top-level entries are looked at: a link written directly inside a page's /Annots array would
    // not be found.
    if (object.is_object() && object.value("/Subtype", "") == "/Link") links.push_back(object);
  }
  return links;
}

using LinkCommands = ProgramFolder;

TEST_F(LinkCommands, ScriptAddsEditsFindsAndSavesLinks) {
  if (!quirelet::testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  write("a.pdf", text_pages());
  // Step n of the script prints steps[n - 1]. The delete comes after the list, so the list sees
  // three links, two on page 1 and one on page 2, and the saved file holds two.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "link_add", "args": {"doc": 1, "page": 1, "rect": [72, 300, 172, 320], "to_page": 2}},
    {"tool": "link_add", "args": {"doc": 1, "page": 2, "rect": [10, 10, 60, 30], "url": " https://b.example ",
                                  "visible": true, "width": 9, "highlight": "outline"}},
    {"tool": "link_edit", "args": {"doc": 1, "page": 1, "index": 1, "rect": [72, 400, 200, 420]}},
    {"tool": "links_from_urls", "args": {"doc": 1}},
    {"tool": "link_list", "args": {"doc": 1}},
    {"tool": "link_delete", "args": {"doc": 1, "page": 2, "index": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  // `this->` is needed because the new variable `run` already hides the fixture's method in its
  // own initializer.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 8u) << run.out;
  EXPECT_EQ(steps[1].at("undo"), "Add link");
  EXPECT_EQ(steps[3].at("undo"), "Change link properties");
  EXPECT_EQ(steps[4].at("created"), Json::array({"https://example.org/docs"}));
  const Json& listed = steps[5];
  // The `at` calls below throw on a shorter list, so the count stops the test first. Links come in
  // page order and `index` counts within a page, which is how the delete step names the link on
  // page 2.
  ASSERT_EQ(listed.at("count"), 3) << listed.dump();
  EXPECT_EQ(listed.at("links").at(0).at("rect"), Json::array({72, 400, 200, 420}));
  EXPECT_EQ(listed.at("links").at(0).at("to_page"), 2);
  EXPECT_EQ(listed.at("links").at(1).at("url"), "https://example.org/docs");
  EXPECT_EQ(listed.at("links").at(1).at("index"), 2);
  EXPECT_EQ(listed.at("links").at(2).at("url"), "https://b.example");
  EXPECT_EQ(listed.at("links").at(2).at("visible"), true);
  // The found link starts after "Visit " (26 points past 72) and sits on the baseline at
  // 792 - 700 = 92 points from the top.
  const Json found_rect = listed.at("links").at(1).at("rect");
  EXPECT_NEAR(found_rect.at(0).get<double>(), 98.0, 0.05);
  // y grows downwards here, so the baseline at 92 must lie between the rectangle's top (item 1)
  // and its bottom (item 3).
  EXPECT_LT(found_rect.at(1).get<double>(), 92);
  EXPECT_GT(found_rect.at(3).get<double>(), 92);

  const std::string out = path("out.pdf");
  EXPECT_TRUE(qpdf_checks(out));
  const std::vector<Json> links = qpdf_links(out);
  int uris = 0;
  int dests = 0;
  for (const Json& link : links) {
    if (link.contains("/A")) {
      // The other web link was deleted before saving, so its address turning up here means the
      // delete did not reach the file. `at` goes straight into /A, so the action has to be written
      // inside the annotation: qpdf shows a reference as a string, on which `at` throws.
      EXPECT_EQ(link.at("/A").at("/URI"), "https://example.org/docs") << link.dump();
      ++uris;
    }
    if (link.contains("/Dest")) ++dests;
  }
  EXPECT_EQ(uris, 1);
  EXPECT_EQ(dests, 1);
}

TEST_F(LinkCommands, RefusalsNameTheirArgument) {
  write("a.pdf", text_pages());
  // The prefix leaves the JSON array open and each row closes it with its own `]`, so the faulty
  // call is step 2 of every script.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "a.pdf"}}, )";
  // The to_page bound in the expected text comes from the two-page file, and a url of three blanks
  // counts as no address at all.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "link_add", "args": {"doc": 1, "page": 1, "url": "https://a.example"}}])",
       "step 2 (link_add): link_add: missing argument rect"},
      {R"({"tool": "link_add", "args": {"doc": 1, "page": 1, "rect": [0, 0, 10, 10]}}])",
       "step 2 (link_add): pass url or to_page"},
      {R"({"tool": "link_add", "args": {"doc": 1, "page": 1, "rect": [0, 0, 10, 10], "url": "x", "to_page": 1}}])",
       "step 2 (link_add): pass url or to_page, not both"},
      {R"({"tool": "link_add", "args": {"doc": 1, "page": 1, "rect": [0, 0, 10, 10], "to_page": 3}}])",
       "step 2 (link_add): to_page must be 1\u20132"},
      {R"({"tool": "link_add", "args": {"doc": 1, "page": 1, "rect": [0, 0, 10], "to_page": 1}}])",
       "step 2 (link_add): rect must be 4 numbers"},
      {R"({"tool": "link_add", "args": {"doc": 1, "page": 1, "rect": [0, 0, 1, 1], "to_page": 1}}])",
       "step 2 (link_add): the link area is too small"},
      {R"({"tool": "link_add", "args": {"doc": 1, "page": 1, "rect": [0, 0, 10, 10], "url": "   "}}])",
       "step 2 (link_add): type the web address first"},
      {R"({"tool": "link_add", "args": {"doc": 1, "page": 1, "rect": [0, 0, 10, 10], "url": "x", "highlight": "Invert"}}])",
       "step 2 (link_add): unknown highlight \"Invert\""},
      {R"({"tool": "link_edit", "args": {"doc": 1, "page": 1, "index": 1, "url": "x"}}])",
       "step 2 (link_edit): page 1 has no link 1 (see link_list)"},
      {R"({"tool": "links_remove", "args": {"doc": 1}}])", "step 2 (links_remove): there are no links to remove"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // The whole error output is compared, line feed included, so an additional warning would fail
    // the row too.
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

}  // namespace
}  // namespace quirelet::cli
