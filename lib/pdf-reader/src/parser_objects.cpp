// Direct objects: the ten forms, arrays and dictionaries with their nesting budget.
#include "parser_input.hpp"
#include "quirelet/pdf-reader/parser.hpp"

namespace quirelet::pdf_reader {
namespace {

using detail::starts_with;

template <typename T>
ParseResult<TolerantObject> as_object(ParseResult<T> parsed, auto make) {
  if (!parsed) return std::unexpected(parsed.error());
  return Parsed<TolerantObject>{make(std::move(parsed->value)), parsed->rest};
}

ParseResult<TolerantObject> parse_array(ParseInput input, std::uint32_t budget) {
  if (input.empty() || input[0] != '[') return std::unexpected(ParseFailure::Soft);
  input = skip_gap(input.subspan(1));
  TolerantArray items;
  for (;;) {
    auto item = parse_nested_object(input, budget);
    if (!item) {
      if (item.error() == ParseFailure::Hard) return std::unexpected(ParseFailure::Hard);
      break;
    }
    items.push_back(std::move(item->value));
    input = item->rest;
  }
  if (input.empty() || input[0] != ']') return std::unexpected(ParseFailure::Soft);
  return Parsed<TolerantObject>{TolerantObject::array(std::move(items)), input.subspan(1)};
}

}  // namespace

ParseResult<TolerantDictionary> parse_dictionary(ParseInput input, std::uint32_t budget) {
  if (!starts_with(input, "<<")) return std::unexpected(ParseFailure::Soft);
  input = skip_gap(input.subspan(2));
  TolerantDictionary dictionary;
  for (;;) {
    auto key = parse_name(input);
    if (!key) break;
    auto value = parse_nested_object(skip_gap(key->rest), budget);
    if (!value) {
      if (value.error() == ParseFailure::Hard) return std::unexpected(ParseFailure::Hard);
      break;
    }
    dictionary.set(std::move(key->value), std::move(value->value));
    input = value->rest;
  }
  // ">>" has to stand where the entry that did not parse began.
  if (!starts_with(input, ">>")) return std::unexpected(ParseFailure::Soft);
  return Parsed<TolerantDictionary>{std::move(dictionary), input.subspan(2)};
}

ParseResult<TolerantObject> parse_direct_object(ParseInput input, std::uint32_t budget) {
  if (starts_with(input, "null")) return Parsed<TolerantObject>{TolerantObject::null(), input.subspan(4)};
  if (starts_with(input, "true")) return Parsed<TolerantObject>{TolerantObject::boolean(true), input.subspan(4)};
  if (starts_with(input, "false")) return Parsed<TolerantObject>{TolerantObject::boolean(false), input.subspan(5)};
  if (const auto id = parse_object_id(input); id && starts_with(id->rest, "R")) {
    return Parsed<TolerantObject>{TolerantObject::reference(id->value), id->rest.subspan(1)};
  }
  if (auto real = parse_real(input)) return as_object(std::move(real), TolerantObject::real);
  if (!input.empty()) {
    switch (input[0]) {
      case '+':
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        // No later form takes digits, so an integer out of range fails the object here.
        return as_object(parse_integer(input), TolerantObject::integer);
      case '/': return as_object(parse_name(input), [](Bytes b) { return TolerantObject::name(std::move(b)); });
      case '(':
        return as_object(parse_literal_string(input),
                         [](Bytes b) { return TolerantObject::string(std::move(b), StringFormat::Literal); });
      case '[': return parse_array(input, budget);
      case '<':
        if (auto hex = parse_hex_string(input)) {
          return Parsed<TolerantObject>{TolerantObject::string(std::move(hex->value), StringFormat::Hexadecimal),
                                        hex->rest};
        }
        return as_object(parse_dictionary(input, budget),
                         [](TolerantDictionary d) { return TolerantObject::dictionary(std::move(d)); });
      default: break;
    }
  }
  return std::unexpected(ParseFailure::Soft);
}

ParseResult<TolerantObject> parse_nested_object(ParseInput input, std::uint32_t budget) {
  if (budget == 0) return std::unexpected(ParseFailure::Hard);
  auto object = parse_direct_object(input, budget - 1);
  if (!object) return object;
  object->rest = skip_gap(object->rest);
  return object;
}

}  // namespace quirelet::pdf_reader
