#pragma once
// A translated language's catalog: the maps from English texts to its own, read from a
// tab-separated text (comment and blank lines, then context<TAB>source<TAB>translation).
#include <cstddef>
#include <expected>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quirelet/ui/text/plural.hpp"

namespace quirelet::ui {

// Looks texts up by std::string_view without building a std::string.
struct TextHash {
  using is_transparent = void;
  [[nodiscard]] std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};
template <typename Value>
using TextKeyedMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
using TextMap = TextKeyedMap<std::string>;

struct Catalog {
  TextMap plain;                                        // empty context
  TextKeyedMap<TextMap> contexts;                       // disambiguating context -> its texts
  TextMap command_titles;                               // "@id": command identifier -> menu title
  TextKeyedMap<std::vector<std::string>> plural_forms;  // "@plural": "one|other" -> forms in rule order

  // The translation stored for exactly `text` in `map`, or null.
  [[nodiscard]] static const std::string* lookup(const TextMap& map, std::string_view text);
};

// A catalog and the problems found while reading it, each "line {L}: ..." in text order.
struct CatalogLoad {
  Catalog catalog;
  std::vector<std::string> messages;
};

// Turns one language's catalog text into its Catalog. Never fails: a bad line is left out.
struct CatalogLoader {
  std::string_view code;
  std::string_view text;
  PluralRule rule;

  // The catalog, every bad line described in `messages`.
  [[nodiscard]] CatalogLoad read() const;
  // The catalog; each problem goes to the log as a warning under the translation log target,
  // naming the language by `code`.
  [[nodiscard]] Catalog load() const;
};

// Every character the catalog's translations hold (forms and titles included), so that fonts
// can be made ready for texts that are drawn without being named anywhere else.
[[nodiscard]] std::set<char32_t> translation_characters(const Catalog& catalog);

// The `{name}` placeholders of a text, sorted; an opening brace without a later closing one
// ends the collection.
[[nodiscard]] std::vector<std::string_view> catalog_placeholders(std::string_view text);

// One column with "\n", "\t" and "\\" resolved, or the reason it cannot be.
[[nodiscard]] std::expected<std::string, std::string> unescape_catalog_text(std::string_view column);

}  // namespace quirelet::ui
