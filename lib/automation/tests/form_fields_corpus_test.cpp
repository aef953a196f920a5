// form_fields on the corpus's forms files agrees with qpdf --json on field names and text values,
// and filling every text field survives saving and reading back.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::automation {
namespace {

// qpdf writes text strings as "u:text" (or "b:hex" for bytes it cannot show).
std::optional<std::string> qpdf_text(const Json& value) {
  // Nothing is returned for null, arrays, "b:" bytes and names such as "/Off". The corpus
  // comparison passes over such values instead of reporting a difference.
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!text.starts_with("u:")) return std::nullopt;
  return text.substr(2);
}

// One row of qpdf's field list: text holds its istext flag, value the raw JSON value with its
// prefix, and reachable whether /AcroForm leads to the field.
struct QpdfField {
  bool text = false;
  Json value;
  bool reachable = true;
};

// qpdf also lists widgets that only a page lists, warning that /AcroForm does not reach them;
// form_fields lists those as fields that are not listed.
std::set<std::string> unreachable_widgets(const std::filesystem::path& file) {
  // The warnings scanned below must be part of run.output, hence the extra argument. qpdf_fields
  // parses its output as JSON and runs the same command without it.
  const auto run =
      quirelet::testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=acroform", file.string()}, true);
  std::set<std::string> objects;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("not reachable from /AcroForm") == std::string::npos) continue;
    // Cuts the object number out of the warning. In "object 12 0 at offset 345" end is the space
    // after 12 and start the space before it, which gives "12" and the entry "12 0 R", the form in
    // which qpdf names objects in its JSON. Without a match rfind merely searches from the end of
    // the line, and the test below drops the result.
    const auto end = line.find(" 0 at offset");
    const auto start = line.rfind(' ', end - 1);
    if (end != std::string::npos && start != std::string::npos) {
      objects.insert(line.substr(start + 1, end - start - 1) + " 0 R");
    }
  }
  return objects;
}

// Returns nothing when qpdf fails or reports no acroform, so that callers can tell a file qpdf
// cannot judge from a form without fields, which gives an empty map.
std::optional<std::map<std::string, QpdfField>> qpdf_fields(const std::filesystem::path& file) {
  const auto run = quirelet::testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=acroform", file.string()});
  // qpdf exits with 3 when it finished with warnings only, and its JSON is still complete then.
  if (run.exit_code != 0 && run.exit_code != 3) return std::nullopt;
  const auto json = parse_json_text(run.output);
  if (!json || !json->contains("acroform")) return std::nullopt;
  const std::set<std::string> unreachable = unreachable_widgets(file);
  std::map<std::string, QpdfField> fields;
  for (const Json& field : json->at("acroform").value("fields", Json::array())) {
    const bool reachable = !unreachable.contains(field.value("object", ""));
    QpdfField entry{field.value("istext", false), field.at("value"), reachable};
    // A name /AcroForm reaches stays the form's, whatever widgets outside it share it.
    if (reachable) {
      // Plain assignment replaces an unreachable entry stored earlier, and try_emplace below
      // leaves a reachable one alone. The reachable field therefore wins in whichever order qpdf
      // lists the two.
      fields[field.at("fullname").get<std::string>()] = std::move(entry);
    } else {
      fields.try_emplace(field.at("fullname").get<std::string>(), std::move(entry));
    }
  }
  return fields;
}

// Takes built JSON, so paths and values need no escaping by hand. A refusal comes back as a
// string, which is why callers test is_object() before they read members.
Json call(ToolSession& session, std::string_view tool, Json args) {
  ToolResult result = dispatch_tool(session, tool, std::move(args));
  if (!result) return "error: " + result.error().text();
  return std::get<Json>(result->front());
}

std::vector<std::filesystem::path> forms_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& file : quirelet::testing::corpus_pdfs()) {
    // Only files lying directly in a folder named "forms" count, not those in folders below it.
    if (file.parent_path().filename() == "forms") files.push_back(file);
  }
  return files;
}

TEST(FormFieldsCorpus, NamesAndTextValuesAgreeWithQpdf) {
  QUIRELET_REQUIRE_CORPUS();
  if (!std::filesystem::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf missing";
  // Counts the files that got through the skips below. Without the final check the test would pass
  // even if every file had been left out.
  int compared = 0;
  for (const auto& file : forms_files()) {
    const auto theirs = qpdf_fields(file);
    if (!theirs) continue;
    SCOPED_TRACE(file.string());
    // A new session for each file makes its document number 1, the id used in the calls below.
    ToolSession session;
    const Json opened = call(session, "doc_open", Json{{"path", file.string()}});
    if (!opened.is_object() || !opened.at("editable").get<bool>()) continue;
    const Json listing = call(session, "form_fields", Json{{"doc", 1}});
    ASSERT_TRUE(listing.is_object()) << listing;
    EXPECT_EQ(listing.at("count"), listing.at("fields").size());
    std::set<std::string> ours;
    for (const Json& field : listing.at("fields")) {
      const std::string name = field.at("name");
      // Recorded before the skip for fields on no page, because the reverse check at the end looks
      // for those names too.
      ours.insert(name);
      const auto found = theirs->find(name);
      if (field.at("page").is_null()) continue;
      EXPECT_NE(found, theirs->end()) << name;
      // EXPECT_NE does not leave the loop, so the iterator is tested again before it is
      // dereferenced. A field without a "listed" member counts as listed, which must match qpdf's
      // view of what /AcroForm reaches.
      if (found != theirs->end()) {
        EXPECT_EQ(field.value("listed", true), found->second.reachable) << name;
      }
      if (found == theirs->end() || !found->second.text) continue;
      // The field model holds an empty text as no value.
      const auto value = qpdf_text(found->second.value);
      if (value) {
        EXPECT_EQ(field.at("value"), value->empty() ? Json(nullptr) : Json(*value)) << name;
      }
    }
    // The opposite direction: each name the form itself reaches has to appear in our listing.
    // Names found only through a page's widget are not demanded here.
    for (const auto& [name, field] : *theirs) {
      if (field.reachable) {
        EXPECT_TRUE(ours.contains(name)) << name;
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST(FormFieldsCorpus, FilledTextFieldsSurviveSavingAndReopening) {
  QUIRELET_REQUIRE_CORPUS();
  if (!std::filesystem::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf missing";
  int filled_files = 0;
  for (const auto& file : forms_files()) {
    SCOPED_TRACE(file.string());
    ToolSession session;
    const Json opened = call(session, "doc_open", Json{{"path", file.string()}});
    if (!opened.is_object() || !opened.at("editable").get<bool>()) continue;
    Json values = Json::object();
    const Json listing = call(session, "form_fields", Json{{"doc", 1}});
    // A fill addresses the first field of a name, so names used twice are left out.
    std::map<std::string, int> uses;
    for (const Json& field : listing.at("fields")) ++uses[field.at("name").get<std::string>()];
    for (const Json& field : listing.at("fields")) {
      // Leaves out fields whose format, length limit or calculation could change or refuse the
      // text, since the value is expected back exactly as written.
      if (field.at("type") == "text" && uses[field.at("name").get<std::string>()] == 1 &&
          !field.at("read_only").get<bool>() && !field.contains("format") && !field.contains("max_length") &&
          !field.contains("calculate")) {
        // Assignment evaluates its right side first, so the size is taken before the new entry
        // exists. The values run "Filled 0", "Filled 1" and so on, and a mix-up between two fields
        // would show.
        values[field.at("name").get<std::string>()] = "Filled " + std::to_string(values.size());
      }
    }
    if (values.empty()) continue;
    const Json summary = call(session, "form_fill", Json{{"doc", 1}, {"values", values}});
    if (!summary.is_object()) continue;  // a field script or read-only ancestor may refuse
    const auto bytes = session.engine.document_bytes(1);
    ASSERT_TRUE(bytes) << bytes.error().describe();
    const auto saved = std::filesystem::temp_directory_path() / ("quirelet-form-fill-" + file.filename().string());
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before qpdf opens it.
    std::ofstream(saved, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    const auto check = quirelet::testing::run_program({"/usr/bin/qpdf", "--check", saved.string()});
    EXPECT_TRUE(check.exit_code == 0 || check.exit_code == 3) << check.output;
    const auto theirs = qpdf_fields(saved);
    ASSERT_TRUE(theirs);
    for (const auto& [name, value] : values.items()) {
      const auto found = theirs->find(name);
      if (found == theirs->end()) continue;  // a field on no page is not listed by qpdf
      // An optional is compared with a string here, so a value that qpdf does not show as "u:"
      // text fails instead of being skipped.
      EXPECT_EQ(qpdf_text(found->second.value), value.get<std::string>()) << name;
    }
    // A second session reads the saved file with no state from the first, and its first document
    // again has id 1.
    ToolSession reopened;
    ASSERT_TRUE(call(reopened, "doc_open", Json{{"path", saved.string()}}).is_object());
    const Json reread = call(reopened, "form_fields", Json{{"doc", 1}});
    for (const Json& field : reread.at("fields")) {
      if (values.contains(field.at("name"))) {
        EXPECT_EQ(field.at("value"), values.at(field.at("name")));
      }
    }
    std::filesystem::remove(saved);
    ++filled_files;
  }
  // Guards against a run in which every file was skipped and nothing was checked.
  EXPECT_GT(filled_files, 0);
}

}  // namespace
}  // namespace quirelet::automation
