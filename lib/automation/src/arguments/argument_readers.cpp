/*
 * Turns the JSON arguments of a tool call into typed C++ values or a ToolError that names the
 * offending key. Lookups go through find_arg, so a null argument counts as left out. The get_
 * readers report an absent argument as success holding no value, while the require_ readers make
 * it an error. The resolve_ functions build on them: they find the open document from "doc" first,
 * then check page numbers against its page count. Callers count pages and positions from 1 and the
 * results count from 0, so the subtraction happens here once.
 */
#include "quirelet/automation/arguments/argument_readers.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace quirelet::automation {
namespace {

ToolError missing(std::string_view key) {
  return ToolError::invalid_argument("missing argument " + std::string(key));
}

ToolError must_be(std::string_view key, std::string_view kind) {
  return ToolError::invalid_argument(std::string(key) + " must be " + std::string(kind));
}

// Three outcomes: an absent key gives success with no list, a wrong shape gives an error, and an
// array gives a list. An empty array is a present list with no items, so callers can tell it from
// an absent one.
template <class Item, class Read>
ArgResult<std::optional<std::vector<Item>>> read_list(const Json& args, std::string_view key, std::string_view kind,
                                                      Read read) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_array()) return std::unexpected(must_be(key, kind));
  std::vector<Item> items;
  items.reserve(value->size());
  for (const Json& item : *value) {
    std::optional<Item> read_item = read(item);
    // One bad item rejects the whole list, so no caller works on a partly read one.
    if (!read_item) return std::unexpected(must_be(key, kind));
    items.push_back(*read_item);
  }
  return items;
}

// An array of exactly `count` finite numbers.
template <std::size_t count>
std::optional<std::array<double, count>> exact_numbers(const Json& value) {
  // The length must match exactly: with count 2, both [1] and [1, 2, 3] are refused before any
  // element is read.
  if (!value.is_array() || value.size() != count) return std::nullopt;
  std::array<double, count> numbers{};
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> number = json_finite_number(value[i]);
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  return numbers;
}

}  // namespace

const Json* find_arg(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const auto found = args.find(key);
  // Null is treated like an absent key, so a client may send null for an optional argument. The
  // pointer returned points into args and is valid while args lives unchanged.
  if (found == args.end() || found->is_null()) return nullptr;
  return &*found;
}

// Accepts numbers stored as integers, so 2.0 is refused although its value is whole.
std::optional<std::int64_t> json_int(const Json& value) {
  // is_number_integer is also true for unsigned values, so those are excluded here and get the
  // range check below.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto unsigned_value = value.get<std::uint64_t>();
    // Without this bound, 9223372036854775808, one above the int64 maximum, would turn negative in
    // the cast.
    if (unsigned_value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(unsigned_value);
    }
  }
  return std::nullopt;
}

// Integers are accepted too and widened to double. NaN and infinity are refused, so the readers
// built on this hand on finite values.
std::optional<double> json_finite_number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

ArgResult<std::int64_t> require_int_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::unexpected(missing(key));
  if (const auto number = json_int(*value)) return *number;
  return std::unexpected(must_be(key, "an integer"));
}

ArgResult<std::string_view> require_str_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::unexpected(missing(key));
  if (!value->is_string()) return std::unexpected(must_be(key, "a string"));
  // get_ref avoids a copy, so the view points at the string inside args. The caller must keep args
  // alive and unchanged while using it.
  return std::string_view(value->get_ref<const std::string&>());
}

// Makes an absent list an error on top of read_list, but still accepts an empty array. The views
// point into args, as in require_str_arg.
ArgResult<std::vector<std::string_view>> require_str_list_arg(const Json& args, std::string_view key) {
  auto list = read_list<std::string_view>(args, key, "an array of strings",
                                          [](const Json& item) -> std::optional<std::string_view> {
                                            if (!item.is_string()) return std::nullopt;
                                            return std::string_view(item.get_ref<const std::string&>());
                                          });
  if (!list) return std::unexpected(list.error());
  if (!*list) return std::unexpected(missing(key));
  // The vector sits inside a local wrapper, so without the explicit move it would be copied.
  return std::move(**list);
}

ArgResult<std::optional<std::int64_t>> get_int_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  if (const auto number = json_int(*value)) return number;
  return std::unexpected(must_be(key, "an integer"));
}

ArgResult<std::optional<double>> get_number_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  if (const auto number = json_finite_number(*value)) return number;
  return std::unexpected(must_be(key, "a number"));
}

ArgResult<std::optional<std::string_view>> get_str_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) return std::unexpected(must_be(key, "a string"));
  return std::string_view(value->get_ref<const std::string&>());
}

ArgResult<std::optional<bool>> get_bool_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) return std::unexpected(must_be(key, "true or false"));
  return value->get<bool>();
}

ArgResult<std::optional<std::vector<std::int64_t>>> get_int_list_arg(const Json& args, std::string_view key) {
  return read_list<std::int64_t>(args, key, "an array of integers", json_int);
}

// Converts 1-based positions to 0-based indices, for example [2, 1] to [1, 0]. Order and
// duplicates are kept, and there is no upper bound because no document is consulted here.
ArgResult<std::optional<std::vector<std::size_t>>> get_position_list_arg(const Json& args, std::string_view key) {
  auto numbers = get_int_list_arg(args, key);
  if (!numbers) return std::unexpected(numbers.error());
  if (!*numbers) return std::nullopt;
  std::vector<std::size_t> indices;
  indices.reserve((*numbers)->size());
  for (const std::int64_t number : **numbers) {
    // This must come before the subtraction: 0 - 1 cast to size_t would become a huge index.
    if (number < 1) return std::unexpected(must_be(key, "1-based positions"));
    indices.push_back(static_cast<std::size_t>(number - 1));
  }
  return indices;
}

ArgResult<std::vector<std::size_t>> require_bookmark_path_arg(const Json& args) {
  auto path = get_position_list_arg(args, "path");
  if (!path) return std::unexpected(path.error());
  if (!*path) return std::unexpected(missing("path"));
  // get_position_list_arg lets an empty array through, but an empty path would name no bookmark.
  if ((*path)->empty()) return std::unexpected(ToolError::invalid_argument("path must not be empty"));
  return std::move(**path);
}

ArgResult<std::optional<Point>> get_point_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  if (const auto point = exact_numbers<2>(*value)) return point;
  return std::unexpected(must_be(key, "an array of 2 numbers"));
}

// `what` starts the error for an absent point, so the message tells which operation needed it. A
// malformed point keeps the error from get_point_arg.
ArgResult<Point> require_point_arg(const Json& args, std::string_view key, std::string_view what) {
  auto point = get_point_arg(args, key);
  if (!point) return std::unexpected(point.error());
  if (!*point)
    return std::unexpected(ToolError::invalid_argument(std::string(what) + " needs `" + std::string(key) + "`"));
  return **point;
}

ArgResult<std::optional<Rect>> get_rect_arg(const Json& args) {
  const Json* value = find_arg(args, "rect");
  if (value == nullptr) return std::nullopt;
  if (const auto rect = exact_numbers<4>(*value)) return rect;
  return std::unexpected(must_be("rect", "an array of 4 numbers"));
}

ArgResult<Rect> require_rect_arg(const Json& args, std::string_view what) {
  auto rect = get_rect_arg(args);
  if (!rect) return std::unexpected(rect.error());
  if (!*rect) return std::unexpected(ToolError::invalid_argument(std::string(what) + " needs `rect`"));
  return **rect;
}

// Skips items that are not numbers and returns an empty list when given something other than an
// array, so it has no error result.
std::vector<double> collect_json_numbers(const Json& items) {
  std::vector<double> numbers;
  if (!items.is_array()) return numbers;
  for (const Json& item : items) {
    if (item.is_number()) numbers.push_back(item.get<double>());
  }
  return numbers;
}

ArgResult<std::optional<Rect>> get_four_numbers_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  // Non-numeric items are dropped before the count, so [1, "x", 2, 3, 4] reads as 1, 2, 3, 4.
  // get_rect_arg is stricter and refuses that input.
  const std::vector<double> numbers = collect_json_numbers(*value);
  if (!value->is_array() || numbers.size() != 4) {
    return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be 4 numbers"));
  }
  return Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::size_t page_count(const engine::DocumentSession& document) {
  return document.inspection.pages.size();
}

// The pointer refers to an element of `documents`, so it goes stale once that vector reallocates
// or the element is removed.
ArgResult<const engine::DocumentSession*> resolve_document(const std::vector<engine::DocumentSession>& documents,
                                                           const Json& args) {
  const auto id = require_int_arg(args, "doc");
  if (!id) return std::unexpected(id.error());
  // Checked before the cast below, which would turn -1 into the largest uint64 value and search
  // for that id.
  if (*id < 0) return std::unexpected(ToolError::invalid_argument("doc must be positive"));
  for (const engine::DocumentSession& document : documents) {
    if (document.id == static_cast<std::uint64_t>(*id)) return &document;
  }
  return std::unexpected(ToolError::failure("no open document with id " + std::to_string(*id) + " (see doc_list)"));
}

ArgResult<engine::DocumentSession*> resolve_document(std::vector<engine::DocumentSession>& documents,
                                                     const Json& args) {
  const auto found = resolve_document(std::as_const(documents), args);
  if (!found) return std::unexpected(found.error());
  // Casting const away is valid because this overload received a mutable vector and the pointer
  // refers to one of its elements.
  return const_cast<engine::DocumentSession*>(*found);
}

// Resolves the document before reading "page", so a bad "doc" is reported first. In a 10-page
// document, page 10 returns 9 and page 11 is an error.
ArgResult<std::size_t> resolve_page(const std::vector<engine::DocumentSession>& documents, const Json& args) {
  const auto document = resolve_document(documents, args);
  if (!document) return std::unexpected(document.error());
  const std::size_t count = page_count(**document);
  const auto page = require_int_arg(args, "page");
  if (!page) return std::unexpected(page.error());
  // The test for values below 1 has to come first, since it keeps negative numbers away from the
  // unsigned cast.
  if (*page < 1 || static_cast<std::uint64_t>(*page) > count) {
    return std::unexpected(ToolError::invalid_argument(
        "page " + std::to_string(*page) + " is out of range: the document has " + std::to_string(count) + " pages"));
  }
  return static_cast<std::size_t>(*page - 1);
}

// An absent or null "pages" selects the whole document. An empty array is not a shorthand for
// that: it goes to resolve_page_list, which refuses it.
ArgResult<std::vector<std::size_t>> resolve_listed_or_all_pages(const std::vector<engine::DocumentSession>& documents,
                                                                const Json& args) {
  const auto numbers = get_int_list_arg(args, "pages");
  if (!numbers) return std::unexpected(numbers.error());
  if (*numbers) return resolve_page_list(documents, args);
  const auto document = resolve_document(documents, args);
  if (!document) return std::unexpected(document.error());
  std::vector<std::size_t> indices(page_count(**document));
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  return indices;
}

// Unlike resolve_page, this allows one position past the last page, which means appending. With 3
// pages, 1 to 4 are accepted and give 0 to 3.
ArgResult<std::size_t> read_insert_position(const std::vector<engine::DocumentSession>& documents, const Json& args,
                                            std::string_view key) {
  const auto document = resolve_document(documents, args);
  if (!document) return std::unexpected(document.error());
  const std::size_t count = page_count(**document);
  const auto position = require_int_arg(args, key);
  if (!position) return std::unexpected(position.error());
  if (*position < 1 || static_cast<std::uint64_t>(*position) > count + 1) {
    return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be between 1 and " +
                                                       std::to_string(count + 1) + " (the document has " +
                                                       std::to_string(count) + " pages)"));
  }
  return static_cast<std::size_t>(*position - 1);
}

// Checks the lower bound alone, as it knows no document. Order and duplicates survive, and callers
// must compare the results with a page count themselves, as resolve_page_list does.
ArgResult<std::vector<std::size_t>> convert_page_numbers_to_indices(std::span<const std::int64_t> numbers) {
  std::vector<std::size_t> indices;
  indices.reserve(numbers.size());
  for (const std::int64_t number : numbers) {
    if (number < 1) {
      return std::unexpected(
          ToolError::invalid_argument("page numbers start at 1 (got " + std::to_string(number) + ")"));
    }
    indices.push_back(static_cast<std::size_t>(number - 1));
  }
  return indices;
}

ArgResult<std::vector<std::size_t>> resolve_page_list(const std::vector<engine::DocumentSession>& documents,
                                                      const Json& args) {
  const auto document = resolve_document(documents, args);
  if (!document) return std::unexpected(document.error());
  const std::size_t count = page_count(**document);
  const auto numbers = get_int_list_arg(args, "pages");
  if (!numbers) return std::unexpected(numbers.error());
  if (!*numbers) return std::unexpected(missing("pages"));
  auto indices = convert_page_numbers_to_indices(**numbers);
  if (!indices) return std::unexpected(indices.error());
  if (indices->empty()) return std::unexpected(ToolError::invalid_argument("pages must list at least one page"));
  for (const std::size_t index : *indices) {
    // Indices count from 0, so one equal to count is already past the end. The message adds 1 back
    // to show the number the caller sent.
    if (index >= count) {
      return std::unexpected(ToolError::invalid_argument("page " + std::to_string(index + 1) +
                                                         " is out of range: the document has " + std::to_string(count) +
                                                         " pages"));
    }
  }
  return indices;
}

}  // namespace quirelet::automation
