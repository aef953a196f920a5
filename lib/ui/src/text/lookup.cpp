/*
 * Translates interface texts, by default through the calling thread's current language. Each
 * lookup falls back to the text the caller passed, so a missing translation still shows something
 * readable. plural picks a form by the language's rule and hands it to fill_placeholders for the
 * count.
 */
#include "quirelet/ui/text/lookup.hpp"

#include <algorithm>

namespace quirelet::ui {
namespace {

// A new thread starts in English until it calls set_current_language. Only the address is kept, so
// the language must outlive its use here.
thread_local const UiLanguage* current = nullptr;

}  // namespace

const UiLanguage& current_language() noexcept {
  return current != nullptr ? *current : english();
}

void set_current_language(const UiLanguage& language) noexcept {
  current = &language;
}

// The view points into the catalog or at the caller's own text, so when nothing is found it lives
// no longer than that text.
std::string_view tr(std::string_view text) {
  const std::string* found = Catalog::lookup(current_language().catalog().plain, text);
  return found != nullptr ? std::string_view(*found) : text;
}

// A context without this text falls back to the plain entries.
std::string_view tr_ctx(const UiLanguage& language, std::string_view context, std::string_view text) {
  const Catalog& catalog = language.catalog();
  if (const auto inner = catalog.contexts.find(context); inner != catalog.contexts.end()) {
    if (const std::string* found = Catalog::lookup(inner->second, text)) return *found;
  }
  const std::string* found = Catalog::lookup(catalog.plain, text);
  return found != nullptr ? std::string_view(*found) : text;
}

std::string plural(const UiLanguage& language, std::uint64_t n, std::string_view one, std::string_view other) {
  const std::size_t index = language.plural_rule()(n);
  const Catalog& catalog = language.catalog();
  // The catalog key is both English forms joined by "|", such as "{n} file|{n} files".
  std::string key;
  key.reserve(one.size() + other.size() + 1);
  key.append(one).append("|").append(other);
  std::string_view form = n == 1 ? one : other;
  if (const auto found = catalog.plural_forms.find(key);
      found != catalog.plural_forms.end() && !found->second.empty()) {
    // Clamped for entries with too few forms: index 2 with two forms uses the second.
    form = found->second[std::min(index, found->second.size() - 1)];
  }
  const std::string count = std::to_string(n);
  return fill_placeholders(form, {{"n", count}});
}

std::string tr_plural(std::string_view one, std::string_view other, std::uint64_t n) {
  return plural(current_language(), n, one, other);
}

std::string tr_command_title(std::string_view command_id, std::string_view english_title) {
  // An "Undo …"/"Redo …" title is the menu's to word (command_menu_title asks here first, then
  // words it from the history labels): the text layer below the window knows no history labels.
  const Catalog& catalog = current_language().catalog();
  if (const std::string* title = Catalog::lookup(catalog.command_titles, command_id)) return *title;
  return std::string(tr(english_title));
}

// Values are not scanned again, so a "{n}" inside one stays as it is. Unknown names keep their
// braces, and text from an unclosed "{" on is copied unchanged.
std::string fill_placeholders(std::string_view template_text, std::span<const Placeholder> pairs) {
  std::string out;
  out.reserve(template_text.size());
  std::size_t pos = 0;
  while (pos < template_text.size()) {
    const std::size_t open = template_text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = template_text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(template_text.substr(pos, open - pos));
    const std::string_view name = template_text.substr(open + 1, close - open - 1);
    const auto pair = std::ranges::find(pairs, name, &Placeholder::name);
    if (pair != pairs.end()) {
      out.append(pair->value);
    } else {
      out.append(template_text.substr(open, close - open + 1));
    }
    pos = close + 1;
  }
  out.append(template_text.substr(std::min(pos, template_text.size())));
  return out;
}

}  // namespace quirelet::ui
