// Hidden information on real files: for each category, corpus files that qpdf, pdfinfo or
// pdfdetach show holding it are reported as holding it, and after doc_remove_hidden of that
// category the saved file holds it no more by the same tool's account.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Together these limits bound the running time: small files only, at most sixty looked at for a
// category, and no more once two have been checked.
constexpr std::uintmax_t kMaxFileSize = 1'500'000;
constexpr std::size_t kFilesPerCategory = 2;
constexpr std::size_t kCandidatesPerCategory = 60;

std::string output_of(const std::vector<std::string>& words) {
  return quirelet::testing::run_program(words).output;
}

// The member of an object, or null for anything else.
Json member(const Json& value, const std::string& key) {
  // Indexing a const object with a key it lacks is undefined in this library, so the test for the
  // key has to come first.
  return value.is_object() && value.contains(key) ? value[key] : Json();
}

// The objects of qpdf's JSON description, with references followed.
class QpdfObjects {
 public:
  explicit QpdfObjects(const std::string& path) {
    // With exceptions turned off, text that isn't JSON gives a discarded value, which is no
    // object. The member then stays an empty object and every lookup gives null. The second of the
    // two elements is the one that holds the objects.
    const Json parsed = Json::parse(output_of({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", path}), nullptr, false);
    if (parsed.is_object() && parsed.contains("qpdf") && parsed["qpdf"].size() == 2) objects_ = parsed["qpdf"][1];
  }
  // A dictionary value: the object named by a reference, a stream's dictionary.
  [[nodiscard]] Json follow(const Json& value) const {
    Json held = value;
    if (held.is_string() && held.get<std::string>().ends_with(" R")) {
      // A reference such as "12 0 R" is looked up as "obj:12 0 R". A key that isn't there gives
      // null, as does a text that merely ends in " R".
      const std::string key = "obj:" + held.get<std::string>();
      held = objects_.contains(key) ? member(objects_[key], "value") : Json();
    }
    if (held.is_object() && held.contains("stream")) held = member(held["stream"], "dict");
    return held;
  }
  // Null goes in and comes out without an error, so calls can be nested along a path, as in
  // catalog, /OCProperties, /D, without testing each step.
  [[nodiscard]] Json entry(const Json& dict, const std::string& key) const {
    return dict.is_object() && dict.contains(key) ? follow(dict[key]) : Json();
  }
  [[nodiscard]] Json trailer() const {
    return objects_.contains("trailer") ? member(objects_["trailer"], "value") : Json();
  }
  [[nodiscard]] Json catalog() const { return entry(trailer(), "/Root"); }
  // Whether some object's dictionary passes the test.
  [[nodiscard]] bool any_object(const std::function<bool(const Json&)>& test) const {
    // The trailer is among the items and is tested along with the objects. The test is also given
    // values that are not dictionaries, so it must accept those.
    for (const auto& [name, object] : objects_.items()) {
      if (test(follow(member(object, "value")))) return true;
    }
    return false;
  }
  [[nodiscard]] bool readable() const { return objects_.is_object() && !objects_.empty(); }

 private:
  // An empty object rather than null, so that lookups and the loop over items work the same after
  // a failed parse.
  Json objects_ = Json::object();
};

std::size_t embedded_files(const std::string& path) {
  // The listing starts with the number, as in "1 embedded files". If no number can be read, the
  // count is 0.
  std::istringstream first(output_of({"/usr/bin/pdfdetach", "-list", path}));
  std::size_t count = 0;
  first >> count;
  return count;
}

// A reference is a string in this JSON and so does not pass. Callers that use member rather than
// entry ask for an array standing directly in the dictionary.
bool non_empty_array(const Json& value) {
  return value.is_array() && !value.empty();
}

// The id is used both as the argument of doc_remove_hidden and to find the count in the report, so
// it must match the program's name exactly. The themes only narrow the search; present decides, on
// the source and again on the saved file.
struct Category {
  const char* id;
  std::vector<std::string> themes;
  // What the independent tools see of the category in a file.
  std::function<bool(const std::string& path)> present;
};

std::vector<Category> categories() {
  return {
      {"metadata",
       {"pdfa", "claims-pdfa"},
       [](const std::string& path) {
         // Saving dates a file in an information dictionary of its own: that alone is no metadata.
         const QpdfObjects objects(path);
         const Json info = objects.entry(objects.trailer(), "/Info");
         // An information dictionary with /ModDate alone is let pass, but one with /ModDate and
         // /Producer counts as metadata. Without this exception every saved file would seem to
         // hold metadata still.
         const bool dated_only = info.is_object() && info.size() == 1 && info.contains("/ModDate");
         return !output_of({"/usr/bin/pdfinfo", "-meta", path}).empty() ||
                (info.is_object() && !info.empty() && !dated_only);
       }},
      {"attachments",
       {"attachments", "annot-FileAttachment"},
       [](const std::string& path) { return embedded_files(path) > 0; }},
      {"form-fields",
       {"acroform", "forms"},
       [](const std::string& path) {
         const QpdfObjects objects(path);
         return non_empty_array(member(objects.entry(objects.catalog(), "/AcroForm"), "/Fields"));
       }},
      {"hidden-layers",
       {"optional-content"},
       [](const std::string& path) {
         const QpdfObjects objects(path);
         const Json config = objects.entry(objects.entry(objects.catalog(), "/OCProperties"), "/D");
         return non_empty_array(member(config, "/OFF"));
       }},
      {"bookmarks",
       {"pdfa", "structure", "tagged", "text"},
       [](const std::string& path) {
         const QpdfObjects objects(path);
         // An outline without a first item holds no bookmark, so /Outlines alone is not enough.
         return objects.entry(objects.entry(objects.catalog(), "/Outlines"), "/First").is_object();
       }},
      {"links-actions-scripts",
       {"javascript"},
       [](const std::string& path) {
         // The library's contains gives false for anything but an object, so numbers and arrays
         // need no test of their own.
         return QpdfObjects(path).any_object([](const Json& dict) { return dict.contains("/JS"); });
       }},
      {"comments",
       {"annots"},
       [](const std::string& path) {
         return QpdfObjects(path).any_object([](const Json& dict) {
           if (member(dict, "/Type") != "/Annot") return false;
           const Json subtype = member(dict, "/Subtype");
           // Links, widgets and attached files fall under other categories. Counting them here
           // would report comments in a file from which all comments were removed.
           return subtype != "/Link" && subtype != "/Popup" && subtype != "/Redact" && subtype != "/Widget" &&
                  subtype != "/FileAttachment";
         });
       }},
      {"private-data",
       {"fonts", "tagged"},
       [](const std::string& path) {
         return QpdfObjects(path).any_object([](const Json& dict) { return dict.contains("/PieceInfo"); });
       }},
  };
}

// Files of the themes that are neither damaged, protected nor signed, smallest first.
std::vector<fs::path> candidates(const fs::path& corpus, const std::vector<std::string>& themes) {
  std::ifstream manifest(corpus / "manifest.tsv");
  std::vector<std::pair<std::uintmax_t, fs::path>> found;
  std::string line;
  // The first line is the header. A missing manifest fails here and in the loop, and the list is
  // empty.
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    // The first column is the path below the corpus folder and the sixth the themes, separated by
    // commas. Shorter lines are skipped.
    if (fields.size() < 6) continue;
    // Commas at both ends make the search match whole themes: "pdfa" is found in ",pdfa,text," but
    // not in ",claims-pdfa,".
    const std::string listed = "," + fields[5] + ",";
    const auto has = [&](const std::string& theme) { return listed.find("," + theme + ",") != std::string::npos; };
    if (!std::ranges::any_of(themes, has)) continue;
    if (has("damaged") || has("encrypted") || has("user-password") || has("signed") || has("qpdf-cannot-rewrite") ||
        has("damaged-qpdf-error") || has("xfa"))
      continue;
    const fs::path file = corpus / fields[0];
    std::error_code error;
    // A file that is listed but absent sets the error and is left out, where the form without an
    // error code would throw.
    const std::uintmax_t size = fs::file_size(file, error);
    if (!error && size < kMaxFileSize) found.emplace_back(size, file);
  }
  // Pairs sort by size and then by path, so files of equal size keep the same order on every run.
  std::ranges::sort(found);
  std::vector<fs::path> files;
  for (const auto& [size, file] : found) files.push_back(file);
  return files;
}

// A category missing from the report counts as 0, so the check before removal fails for a wrong
// id.
std::uint64_t reported(const Json& step, const std::string& id) {
  for (const Json& item : step.at("categories")) {
    if (item.at("category") == id) return item.at("count").get<std::uint64_t>();
  }
  return 0;
}

using HiddenInfoCorpus = ProgramFolder;

TEST_F(HiddenInfoCorpus, EachCategoryIsReportedAndGoneAfterRemoval) {
  QUIRELET_REQUIRE_CORPUS();
  const fs::path corpus = *quirelet::testing::corpus_dir();
  for (const Category& category : categories()) {
    std::size_t checked = 0;
    const std::vector<fs::path> files = candidates(corpus, category.themes);
    // Every candidate uses up one of the sixty tries, but only a file that holds the category
    // counts towards the two.
    for (std::size_t k = 0; k < files.size() && k < kCandidatesPerCategory && checked < kFilesPerCategory; ++k) {
      const std::string source = files[k].string();
      if (!category.present(source)) continue;
      fs::copy_file(files[k], folder_ / "in.pdf", fs::copy_options::overwrite_existing);
      // The last file's result must go first, or a save that wrote nothing would be judged by it.
      // Removing a file that isn't there is no error.
      fs::remove(folder_ / "out.pdf");
      const std::string script = write("steps.json", std::string(R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
        {"tool": "doc_hidden_info", "args": {"doc": 1}},
        {"tool": "doc_remove_hidden", "args": {"doc": 1, "categories": [")") +
                                                         category.id + R"("]}},
        {"tool": "doc_hidden_info", "args": {"doc": 1}},
        {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
      const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
      ASSERT_EQ(run.exit_code, 0) << category.id << " " << source << ": " << run.err;
      const std::vector<Json> steps = printed_steps(run.out);
      ASSERT_EQ(steps.size(), 5u) << run.out;
      EXPECT_GT(reported(steps[1], category.id), 0u) << category.id << " " << source;
      EXPECT_EQ(reported(steps[3], category.id), 0u) << category.id << " " << source;
      const std::string saved = path("out.pdf");
      EXPECT_FALSE(category.present(saved)) << category.id << " still in " << source;
      // Status 2 means errors. Status 3, for warnings only, is accepted.
      EXPECT_NE(quirelet::testing::run_program({"/usr/bin/qpdf", "--check", saved}).exit_code, 2)
          << category.id << " " << source;
      ++checked;
    }
    // Without this a category whose files were all passed over would succeed with nothing tested.
    EXPECT_GT(checked, 0u) << "no corpus file holds " << category.id;
  }
}

}  // namespace
}  // namespace quirelet::cli
