#pragma once
// The JSON Schema pieces the catalogue entries are built from.
#include <initializer_list>
#include <string_view>

#include "quirelet/automation/json.hpp"

namespace quirelet::automation {

// The input schema of a tool: `type` "object", the given `properties`, `required` in the given
// order (present and empty when nothing is required) and `additionalProperties` false.
[[nodiscard]] Json make_object_schema(Json properties, std::initializer_list<std::string_view> required);
// A property naming a file: a string relative to --root when one is set.
[[nodiscard]] Json make_path_property_schema();
[[nodiscard]] Json make_doc_property_schema();
[[nodiscard]] Json make_colour_property_schema();
[[nodiscard]] Json make_point_property_schema();
[[nodiscard]] Json make_points_property_schema();
// "1-based page numbers {what}."
[[nodiscard]] Json make_page_numbers_property_schema(std::string_view what);
// "{what}: 1-based positions from the top level, ..."
[[nodiscard]] Json make_bookmark_path_property_schema(std::string_view what);
// Adds `doc`, `id`, `page` and `index` to an object of properties; any other value comes back
// unchanged.
[[nodiscard]] Json make_comment_ref_schema(Json properties);
// The shared input schema of the three measuring tools.
[[nodiscard]] Json make_measurement_input_schema();

}  // namespace quirelet::automation
