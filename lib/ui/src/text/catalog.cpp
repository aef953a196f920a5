/*
 * Turns a translation file's tab-separated lines into the maps that lookups use. Reading splits
 * the text into lines, checks each line against its English source and sorts the kept entries into
 * maps by their context. A line that fails gives a numbered message and is left out, without
 * stopping the rest. Loading is the same reading with the messages sent to the log.
 */
#include "quirelet/ui/text/catalog.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::ui {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kLogTarget = "Quirelet_ui::i18n";

// One line's three columns after their escapes are resolved. The context decides which map
// receives it: "@plural", "@id", empty for plain text, or a name of its own.
struct Entry {
  std::string context;
  std::string source;
  std::string translation;
};

// Keeps empty pieces, so "a||b" gives three and an empty text gives one; the column and
// plural-form counts rely on this. The pieces are views into `text` and last only as long as it
// does.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool ends_with_ellipsis(std::string_view text) {
  return text.ends_with(kEllipsis);
}

// The byte length of the character starting at `pos` (one byte for anything malformed), so
// an unknown escape is quoted whole.
std::size_t character_length(std::string_view text, std::size_t pos) {
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::size_t next = pos;
  (void)base::next_code_point(bytes, next);
  return next - pos;
}

// The source has exactly two forms, but the translation needs as many as its language's rule asks
// for. With three forms, "{n} file|{n} files" needs three nonempty pieces that each contain {n}.
// Since escapes are already resolved, a "|" inside a form can't be written.
std::optional<std::string> check_plural(const Entry& entry, std::size_t forms) {
  const auto english = split(entry.source, '|');
  if (english.size() != 2) return "plural source must be one|other";
  if (english[0].empty() || english[1].empty() ||
      catalog_placeholders(english[0]) != catalog_placeholders(english[1])) {
    return "English plural forms must be nonempty and have matching placeholders";
  }
  const auto translated = split(entry.translation, '|');
  const bool any_empty = std::ranges::any_of(translated, [](std::string_view form) { return form.empty(); });
  if (translated.size() != forms || any_empty) return "expected " + std::to_string(forms) + " nonempty plural forms";
  const auto other = catalog_placeholders(english[1]);
  for (const auto form : translated) {
    if (catalog_placeholders(form) != other) return "plural placeholders differ from the English source";
  }
  return std::nullopt;
}

// The first problem of one entry line, or none when it is kept.
std::optional<std::string> check_line(std::string_view line, std::size_t forms, Entry& entry) {
  // Columns are split before escapes are resolved, so a \t written as an escape stays inside its
  // column instead of starting a new one.
  const auto columns = split(line, '\t');
  if (columns.size() != 3) return "expected `context<TAB>source<TAB>translation`";
  std::string* targets[] = {&entry.context, &entry.source, &entry.translation};
  for (std::size_t i = 0; i < 3; ++i) {
    auto text = unescape_catalog_text(columns[i]);
    if (!text) return std::move(text.error());
    *targets[i] = std::move(*text);
  }
  if (entry.source.empty() || entry.translation.empty()) return "source and translation must be nonempty";
  // Plural entries have their own placeholder check per form. Comparing the whole texts would fail
  // whenever the language has other than two forms, as each placeholder would be counted once per
  // form.
  if (entry.context == "@plural") return check_plural(entry, forms);
  // Here the source is a command's id rather than English text, so there are no placeholders or
  // ellipsis to compare.
  if (entry.context == "@id") return std::nullopt;
  if (entry.context.starts_with('@')) return "unknown reserved context " + entry.context;
  if (catalog_placeholders(entry.source) != catalog_placeholders(entry.translation)) {
    return "placeholders differ from the English source";
  }
  if (ends_with_ellipsis(entry.source) != ends_with_ellipsis(entry.translation)) {
    return "trailing ellipsis differs from the English source";
  }
  return std::nullopt;
}

// Expects entries that passed check_line and have unique keys: emplace keeps the first value and
// would silently drop a second one.
Catalog build_catalog(std::vector<Entry> entries) {
  Catalog catalog;
  for (auto& entry : entries) {
    if (entry.context == "@plural") {
      std::vector<std::string> forms;
      for (const auto form : split(entry.translation, '|')) forms.emplace_back(form);
      catalog.plural_forms.emplace(std::move(entry.source), std::move(forms));
    } else if (entry.context == "@id") {
      catalog.command_titles.emplace(std::move(entry.source), std::move(entry.translation));
    } else if (entry.context.empty()) {
      catalog.plain.emplace(std::move(entry.source), std::move(entry.translation));
    } else {
      catalog.contexts[std::move(entry.context)].emplace(std::move(entry.source), std::move(entry.translation));
    }
  }
  return catalog;
}

}  // namespace

// Returns null for a missing text. The pointer leads into the map itself, so it holds only while
// that entry exists.
const std::string* Catalog::lookup(const TextMap& map, std::string_view text) {
  const auto found = map.find(text);
  return found == map.end() ? nullptr : &found->second;
}

// The names are sorted so that a translation may change their order: "{b} of {a}" and "{a}: {b}"
// both give a, b. Repeats are kept, so using a name twice differs from using it once. An opening
// brace that is never closed ends the search.
std::vector<std::string_view> catalog_placeholders(std::string_view text) {
  std::vector<std::string_view> names;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    names.push_back(text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  std::ranges::sort(names);
  return names;
}

std::expected<std::string, std::string> unescape_catalog_text(std::string_view column) {
  std::string text;
  text.reserve(column.size());
  for (std::size_t i = 0; i < column.size(); ++i) {
    const char c = column[i];
    if (c != '\\') {
      text.push_back(c);
      continue;
    }
    // Checked before the index moves on, so the read of the escaped character below stays within
    // the column.
    if (i + 1 == column.size()) return std::unexpected("trailing backslash; use \\\\ for a literal backslash");
    const char escaped = column[++i];
    switch (escaped) {
      case 'n': text.push_back('\n'); break;
      case 't': text.push_back('\t'); break;
      case '\\': text.push_back('\\'); break;
      default:
        // The index already stands on the character after the backslash, and its full byte length
        // is taken so the message doesn't cut a multi-byte character in half.
        return std::unexpected("unknown escape \\" + std::string(column.substr(i, character_length(column, i))) +
                               "; use \\n, \\t or \\\\");
    }
  }
  return text;
}

CatalogLoad CatalogLoader::read() const {
  std::string_view text = this->text;
  const std::size_t forms = plural_form_count(rule);
  CatalogLoad load;
  std::vector<Entry> kept;
  std::set<std::pair<std::string, std::string>, std::less<>> keys;
  // Removes just one final line feed, which would otherwise leave an empty last piece: "a\nb\n" is
  // two lines, not three.
  if (text.ends_with('\n')) text.remove_suffix(1);
  const std::vector<std::string_view> lines = split(text, '\n');
  std::size_t line_number = 0;
  for (std::string_view line : lines) {
    // Counted before blank lines and remarks are skipped, so messages give the line's true place
    // in the text.
    ++line_number;
    // Only a CR before a line feed ends a line; the last line of a text without a final line
    // feed keeps one at its end.
    const bool before_line_feed = line_number < lines.size() || this->text.ends_with('\n');
    if (before_line_feed && line.ends_with('\r')) line.remove_suffix(1);
    // The trimmed text serves only this test. The line itself keeps its leading tab, which is how
    // an empty context is written.
    if (line.starts_with('#') || base::trim_unicode_white_space(line).empty()) continue;
    const std::string prefix = "line " + std::to_string(line_number) + ": ";
    Entry entry;
    if (auto problem = check_line(line, forms, entry)) {
      load.messages.push_back(prefix + *problem);
      continue;
    }
    // The first valid line with a given context and source wins. A line that failed its check
    // never gets here, so it doesn't block a later correct one. The same source may appear again
    // under another context.
    if (!keys.emplace(entry.context, entry.source).second) {
      load.messages.push_back(prefix + "duplicate key " + entry.context + " / " + entry.source);
      continue;
    }
    kept.push_back(std::move(entry));
  }
  load.catalog = build_catalog(std::move(kept));
  return load;
}

Catalog CatalogLoader::load() const {
  CatalogLoad load = read();
  for (const auto& message : load.messages) {
    base::log(base::LogLevel::Warn, kLogTarget,
              std::string(code) + " interface catalog: " + message + "; that entry shows in English");
  }
  // The move is written out because a member of a local object isn't moved by a plain return.
  return std::move(load.catalog);
}

// Gathers each character once, from the translated side only: sources, context names and command
// ids are keys and are left out. Plural forms are stored already split, so their "|" separators
// don't count.
std::set<char32_t> translation_characters(const Catalog& catalog) {
  std::set<char32_t> characters;
  const auto add = [&](std::string_view text) {
    base::for_each_code_point(text, [&](char32_t c) { characters.insert(c); });
  };
  for (const auto& [source, translation] : catalog.plain) add(translation);
  for (const auto& [context, texts] : catalog.contexts) {
    for (const auto& [source, translation] : texts) add(translation);
  }
  for (const auto& [id, title] : catalog.command_titles) add(title);
  for (const auto& [source, forms] : catalog.plural_forms) {
    for (const std::string& form : forms) add(form);
  }
  return characters;
}

}  // namespace quirelet::ui
