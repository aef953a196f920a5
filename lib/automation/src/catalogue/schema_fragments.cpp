#include "quirelet/automation/catalogue/schema_fragments.hpp"

#include <string>

namespace quirelet::automation {

Json make_object_schema(Json properties, std::initializer_list<std::string_view> required) {
  Json schema = Json::object();
  schema["type"] = "object";
  schema["properties"] = std::move(properties);
  Json names = Json::array();
  for (const std::string_view name : required) names.push_back(std::string(name));
  schema["required"] = std::move(names);
  schema["additionalProperties"] = false;
  return schema;
}

Json make_path_property_schema() {
  return Json{{"type", "string"}, {"description", "A file path (relative to --root when set)."}};
}

Json make_doc_property_schema() {
  return Json{{"type", "integer"}, {"minimum", 1}, {"description", "Document id from doc_open or doc_list."}};
}

Json make_colour_property_schema() {
  return Json{
      {"type", "string"},
      {"description", "#RRGGBB or a name: yellow, red, orange, green, blue, purple, pink, black, gray, white."}};
}

Json make_point_property_schema() {
  return Json{{"type", "array"},
              {"items", Json{{"type", "number"}}},
              {"minItems", 2},
              {"maxItems", 2},
              {"description", "[x, y] in points from the top-left of the displayed page."}};
}

Json make_points_property_schema() {
  return Json{{"type", "array"}, {"items", make_point_property_schema()}, {"minItems", 1}, {"maxItems", 2048}};
}

Json make_page_numbers_property_schema(std::string_view what) {
  return Json{{"type", "array"},
              {"items", Json{{"type", "integer"}, {"minimum", 1}}},
              {"minItems", 1},
              {"description", "1-based page numbers " + std::string(what) + "."}};
}

Json make_bookmark_path_property_schema(std::string_view what) {
  return Json{{"type", "array"},
              {"items", Json{{"type", "integer"}, {"minimum", 1}}},
              {"description", std::string(what) +
                                  ": 1-based positions from the top level, e.g. [2, 1] = the first child of the "
                                  "second bookmark."}};
}

Json make_comment_ref_schema(Json properties) {
  if (!properties.is_object()) return properties;
  properties["doc"] = make_doc_property_schema();
  properties["id"] = Json{{"type", "string"}, {"description", "The comment's id (from comment_list)."}};
  properties["page"] = Json{{"type", "integer"}, {"minimum", 1}, {"description", "With `index`, instead of `id`."}};
  properties["index"] = Json{
      {"type", "integer"}, {"minimum", 1}, {"description", "1-based position on the page, as comment_list reports."}};
  return properties;
}

Json make_measurement_input_schema() {
  return make_object_schema(Json{{"doc", make_doc_property_schema()},
                                 {"page", Json{{"type", "integer"}, {"minimum", 1}}},
                                 {"points", make_points_property_schema()},
                                 {"label", Json{{"type", "string"}, {"maxLength", 512}}},
                                 {"author", Json{{"type", "string"}, {"maxLength", 512}}}},
                            {"doc", "page", "points"});
}

}  // namespace quirelet::automation
