#pragma once
// How every tool reads its arguments: look the key up, check the JSON type and shape, and give
// a plain value or an InvalidArgument naming the key. A member holding null counts as absent;
// arguments that are not an object have no members at all.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_error.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::automation {

template <class T>
using ArgResult = std::expected<T, ToolError>;

// The member under `key`, or null when absent, null, or the arguments are not an object.
[[nodiscard]] const Json* find_arg(const Json& args, std::string_view key);

// A signed 64-bit integer from an integer form (3, -2); never from a float form (3.0, 1e2) or an
// unsigned value above 2^63 - 1.
[[nodiscard]] std::optional<std::int64_t> json_int(const Json& value);
// Any finite number of any form as a 64-bit float.
[[nodiscard]] std::optional<double> json_finite_number(const Json& value);

[[nodiscard]] ArgResult<std::int64_t> require_int_arg(const Json& args, std::string_view key);
[[nodiscard]] ArgResult<std::string_view> require_str_arg(const Json& args, std::string_view key);
[[nodiscard]] ArgResult<std::vector<std::string_view>> require_str_list_arg(const Json& args, std::string_view key);
[[nodiscard]] ArgResult<std::optional<std::int64_t>> get_int_arg(const Json& args, std::string_view key);
[[nodiscard]] ArgResult<std::optional<double>> get_number_arg(const Json& args, std::string_view key);
[[nodiscard]] ArgResult<std::optional<std::string_view>> get_str_arg(const Json& args, std::string_view key);
[[nodiscard]] ArgResult<std::optional<bool>> get_bool_arg(const Json& args, std::string_view key);
[[nodiscard]] ArgResult<std::optional<std::vector<std::int64_t>>> get_int_list_arg(const Json& args,
                                                                                   std::string_view key);
// 1-based positions lowered to 0-based indices.
[[nodiscard]] ArgResult<std::optional<std::vector<std::size_t>>> get_position_list_arg(const Json& args,
                                                                                       std::string_view key);
// The argument `path` of the bookmark tools.
[[nodiscard]] ArgResult<std::vector<std::size_t>> require_bookmark_path_arg(const Json& args);

using Point = std::array<double, 2>;
using Rect = std::array<double, 4>;

[[nodiscard]] ArgResult<std::optional<Point>> get_point_arg(const Json& args, std::string_view key);
// "{what} needs `{key}`" when absent.
[[nodiscard]] ArgResult<Point> require_point_arg(const Json& args, std::string_view key, std::string_view what);
// The values in the order written, not reordered.
[[nodiscard]] ArgResult<std::optional<Rect>> get_rect_arg(const Json& args);
[[nodiscard]] ArgResult<Rect> require_rect_arg(const Json& args, std::string_view what);
// The numeric items of an array, other items skipped; exactly four wanted.
[[nodiscard]] ArgResult<std::optional<Rect>> get_four_numbers_arg(const Json& args, std::string_view key);
[[nodiscard]] std::vector<double> collect_json_numbers(const Json& items);

// The open document named by `doc`.
[[nodiscard]] ArgResult<engine::DocumentSession*> resolve_document(std::vector<engine::DocumentSession>& documents,
                                                                   const Json& args);
[[nodiscard]] ArgResult<const engine::DocumentSession*> resolve_document(
    const std::vector<engine::DocumentSession>& documents, const Json& args);
// The 0-based index of the page named by `page` in the document named by `doc`.
[[nodiscard]] ArgResult<std::size_t> resolve_page(const std::vector<engine::DocumentSession>& documents,
                                                  const Json& args);
// The 0-based indices of `pages`, in the order given, repetitions kept.
[[nodiscard]] ArgResult<std::vector<std::size_t>> resolve_page_list(
    const std::vector<engine::DocumentSession>& documents, const Json& args);
// The 0-based indices of `pages` when given, else of every page of the document named by `doc`.
[[nodiscard]] ArgResult<std::vector<std::size_t>> resolve_listed_or_all_pages(
    const std::vector<engine::DocumentSession>& documents, const Json& args);
[[nodiscard]] ArgResult<std::vector<std::size_t>> convert_page_numbers_to_indices(
    std::span<const std::int64_t> numbers);

// The 0-based index where pages go, read from the 1-based position under `key` (`to`, `at`)
// counted in the document before the change; one past the last page means after it.
[[nodiscard]] ArgResult<std::size_t> read_insert_position(const std::vector<engine::DocumentSession>& documents,
                                                          const Json& args, std::string_view key);

// The page count of an open document as the inspection found it.
[[nodiscard]] std::size_t page_count(const engine::DocumentSession& document);

}  // namespace quirelet::automation
