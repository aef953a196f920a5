// Listing, filling and resetting form fields through the tool dispatcher, on a small form.
#include <gtest/gtest.h>

#include <map>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"

namespace quirelet::automation {
namespace {

// The answer of one call, or "error: " and the message.
Json call(ToolSession& session, std::string_view tool, std::string_view args) {
  ToolResult result = dispatch_tool(session, tool, Json::parse(args));
  if (!result) return "error: " + result.error().text();
  return std::get<Json>(result->front());
}

Json field_named(ToolSession& session, std::string_view name) {
  const Json listing = call(session, "form_fields", R"({"doc": 1})");
  for (const Json& field : listing.at("fields")) {
    if (field.at("name") == name) return field;
  }
  return nullptr;
}

class FormTools : public ::testing::Test {
 protected:
  void SetUp() override { fixtures::open_in(session, fixtures::form_document()); }
  ToolSession session;
};

TEST_F(FormTools, ListsEveryFieldWithItsRecord) {
  const Json listing = call(session, "form_fields", R"({"doc": 1})");
  ASSERT_TRUE(listing.is_object()) << listing;
  EXPECT_EQ(listing.at("count"), 6);
  std::vector<std::string> names;
  for (const Json& field : listing.at("fields")) names.push_back(field.at("name"));
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Qty", "Agree", "Colour", "Items", "Loose"}));

  EXPECT_EQ(field_named(session, "Name"), Json::parse(R"({"name": "Name", "type": "text", "value": "Ann",
      "page": 1, "rect": [100, 172, 300, 192], "rotation": 0, "read_only": false, "required": false,
      "tooltip": "Your name", "multiline": false})"));
  EXPECT_EQ(field_named(session, "Qty").at("max_length"), 5);
  EXPECT_EQ(field_named(session, "Agree"), Json::parse(R"({"name": "Agree", "type": "checkbox", "value": false,
      "page": 1, "rect": [100, 272, 120, 292], "rotation": 0, "read_only": false, "required": false,
      "check_style": "check"})"));
  EXPECT_EQ(field_named(session, "Colour").at("check_style"), "circle");
  EXPECT_FALSE(field_named(session, "Items").contains("check_style"));
  const Json colour = field_named(session, "Colour");
  EXPECT_EQ(colour.at("value"), nullptr);
  EXPECT_EQ(colour.at("options"), Json::parse(R"(["Red", "Blue"])"));
  const Json items = field_named(session, "Items");
  EXPECT_EQ(items.at("value"), Json::array());
  EXPECT_EQ(items.at("multi_select"), true);
  EXPECT_EQ(items.at("editable"), false);
  EXPECT_EQ(items.at("options").at(2), Json::parse(R"({"value": "c", "label": "c"})"));
  const Json loose = field_named(session, "Loose");
  EXPECT_EQ(loose.at("page"), nullptr);
  EXPECT_EQ(loose.at("rect"), nullptr);
}

TEST_F(FormTools, DocumentWithoutFormListsNothing) {
  fixtures::open_in(session, fixtures::letter_pages(1), "plain.pdf");
  EXPECT_EQ(call(session, "form_fields", R"({"doc": 2})"), Json::parse(R"({"count": 0, "fields": []})"));
}

TEST_F(FormTools, FillSetsEveryKindInOneUndoStep) {
  const Json summary = call(session, "form_fill", R"({"doc": 1, "values": {"Name": "Bob", "Agree": true,
      "Colour": "Blue", "Items": ["a", "c"], "Qty": 3}})");
  ASSERT_TRUE(summary.is_object()) << summary;
  EXPECT_EQ(summary.at("filled"), 5);
  EXPECT_EQ(summary.at("undo"), "Fill in form");
  EXPECT_EQ(summary.at("dirty"), true);
  EXPECT_EQ(field_named(session, "Name").at("value"), "Bob");
  EXPECT_EQ(field_named(session, "Agree").at("value"), true);
  EXPECT_EQ(field_named(session, "Colour").at("value"), "Blue");
  EXPECT_EQ(field_named(session, "Items").at("value"), Json::parse(R"(["a", "c"])"));
  EXPECT_EQ(field_named(session, "Qty").at("value"), "3");

  EXPECT_EQ(call(session, "form_fill", R"({"doc": 1, "values": {"Name": true}})").at("undo"), "Fill in Name");
  EXPECT_EQ(field_named(session, "Name").at("value"), "true");
  ASSERT_TRUE(call(session, "form_fill", R"({"doc": 1, "values": {"Colour": null, "Items": ""}})").is_object());
  EXPECT_EQ(field_named(session, "Colour").at("value"), nullptr);
  EXPECT_EQ(field_named(session, "Items").at("value"), Json::array());
}

TEST_F(FormTools, FillRefusesBadValuesWithoutChangingAnything) {
  const std::string wrong =
      ": use a string (text, radio option, choice), true/false (check box) or an array (multi-select list)";
  const std::pair<const char*, std::string> cases[] = {
      {R"({"doc": 1, "values": "Name"})", "error: values must be an object of field name \u2192 value"},
      {R"({"doc": 1, "values": ["a"]})", "error: values must be an object of field name \u2192 value"},
      {R"({"doc": 1, "values": {}})", "error: values is empty"},
      {R"({"doc": 1, "values": {"Name": "x", "Nope\"": "y"}})",
       R"(error: there is no field named "Nope\"" (see form_fields))"},
      {R"({"doc": 1, "values": {"name": "x"}})", R"(error: there is no field named "name" (see form_fields))"},
      {R"({"doc": 1, "values": {"Name": null}})", "error: Name" + wrong},
      {R"({"doc": 1, "values": {"Agree": ["Yes"]}})", "error: Agree" + wrong},
      {R"({"doc": 1, "values": {"Name": {"a": 1}}})", "error: Name" + wrong},
      {R"({"doc": 1, "values": {"Items": ["a", 2]}})", "error: Items: list values must be strings"},
      {R"({"doc": 7, "values": {"Name": "x"}})", "error: no open document with id 7 (see doc_list)"},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(call(session, "form_fill", args), expected) << args;
  const Json summary = call(session, "doc_list", "{}").at("documents").at(0);
  EXPECT_EQ(summary.at("dirty"), false);
  EXPECT_EQ(summary.at("undo"), nullptr);
  EXPECT_EQ(field_named(session, "Name").at("value"), "Ann");
}

TEST_F(FormTools, ResetPutsAllOrListedFieldsBack) {
  call(session, "form_fill", R"({"doc": 1, "values": {"Name": "Bob", "Qty": "7", "Agree": true}})");
  const Json some = call(session, "form_reset", R"({"doc": 1, "fields": ["Qty"]})");
  ASSERT_TRUE(some.is_object()) << some;
  EXPECT_EQ(field_named(session, "Qty").at("value"), nullptr);
  EXPECT_EQ(field_named(session, "Name").at("value"), "Bob");
  const Json all = call(session, "form_reset", R"({"doc": 1, "fields": null})");
  ASSERT_TRUE(all.is_object()) << all;
  EXPECT_EQ(field_named(session, "Name").at("value"), nullptr);
  EXPECT_EQ(field_named(session, "Agree").at("value"), false);

  EXPECT_EQ(call(session, "form_reset", R"({"doc": 1, "fields": "Qty"})"), "error: fields must be an array of strings");
  const Json unknown = call(session, "form_reset", R"({"doc": 1, "fields": ["Nope"]})");
  EXPECT_TRUE(unknown.is_string() && unknown.get<std::string>().starts_with("error: ")) << unknown;
}

TEST_F(FormTools, FilledValuesAreWhatQpdfReadsFromTheSavedFile) {
  if (!std::filesystem::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf missing";
  ASSERT_TRUE(call(session, "form_fill", R"({"doc": 1, "values": {"Name": "Zoë", "Colour": "Blue", "Agree": true}})")
                  .is_object());
  const auto bytes = session.engine.document_bytes(1);
  ASSERT_TRUE(bytes) << bytes.error().describe();
  const fixtures::ScratchFolder folder("form-fill");
  folder.write("filled.pdf", std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  const std::string saved = (folder.path() / "filled.pdf").string();
  const auto check = quirelet::testing::run_program({"/usr/bin/qpdf", "--check", saved});
  EXPECT_EQ(check.exit_code, 0) << check.output;
  const auto json = quirelet::testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=acroform", saved});
  ASSERT_EQ(json.exit_code, 0);
  std::map<std::string, Json> values;
  const Json report = Json::parse(json.output);
  for (const Json& field : report.at("acroform").at("fields")) {
    values[field.at("fullname").get<std::string>()] = field.at("value");
  }
  EXPECT_EQ(values["Name"], "u:Zoë");
  EXPECT_EQ(values["Colour"], "/Blue");
  EXPECT_EQ(values["Agree"], "/Yes");

  ToolSession reopened;
  fixtures::open_in(reopened, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  EXPECT_EQ(field_named(reopened, "Name").at("value"), "Zoë");
  EXPECT_EQ(field_named(reopened, "Colour").at("value"), "Blue");
}

}  // namespace
}  // namespace quirelet::automation
