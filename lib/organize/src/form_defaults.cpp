#include "form_defaults.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cos_access.hpp"

namespace quirelet::organize::detail {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

// The entries a field takes from the form when it has none of its own.
constexpr std::array<std::string_view, 2> kInheritedDefaults{"DA", "Q"};

std::optional<CosDictionary> interactive_form(const CosDocument& doc) {
  const auto root = doc.trailer().get_reference("Root");
  if (!root) return std::nullopt;
  const auto catalog = fetch_dictionary(doc, *root);
  if (!catalog) return std::nullopt;
  return resolve_dictionary(doc, catalog->get("AcroForm"));
}

bool is_true(const CosDocument& doc, const CosObject* value) {
  if (value == nullptr) return false;
  const auto resolved = doc.resolve(*value);
  const bool* flag = resolved->as_bool();
  return flag != nullptr && *flag;
}

constexpr int kMostCompareDepth = 16;

// Whether a value of the source and one of the destination describe the same thing, references
// followed on both sides: the same font, written into each file as objects of its own.
bool same_value(const CosDocument& source, const CosObject& theirs, const CosDocument& destination,
                const CosObject& mine, int depth = 0) {
  if (depth > kMostCompareDepth) return false;
  const cos::ObjectRef a = source.resolve(theirs);
  const cos::ObjectRef b = destination.resolve(mine);
  if (!a || !b || a->kind() != b->kind()) return false;
  const auto same_dicts = [&](const CosDictionary& x, const CosDictionary& y) {
    if (x.entries().size() != y.entries().size()) return false;
    for (const cos::CosDictEntry& entry : x.entries()) {
      const CosObject* other = y.get(entry.key);
      if (other == nullptr || !same_value(source, entry.value, destination, *other, depth + 1)) return false;
    }
    return true;
  };
  if (const cos::CosArray* x = a->as_array()) {
    const cos::CosArray& y = *b->as_array();
    if (x->size() != y.size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
      if (!same_value(source, (*x)[i], destination, y[i], depth + 1)) return false;
    }
    return true;
  }
  if (const CosDictionary* x = a->as_dictionary()) return same_dicts(*x, *b->as_dictionary());
  if (const cos::CosStream* x = a->as_stream()) {
    const cos::CosStream& y = *b->as_stream();
    return std::ranges::equal(x->raw(), y.raw()) && same_dicts(x->dict, y.dict);
  }
  return *a == *b;
}

// A name for a clashing resource that neither form uses: the prefix of the program's own names,
// the old name and, when that is taken too, a number.
std::string free_resource_name(const CosDictionary& mine, const CosDictionary& theirs, std::string_view old) {
  const std::string base = "QZ" + std::string(old);
  std::string name = base;
  for (int n = 2; mine.contains(name) || theirs.contains(name); ++n) name = base + std::to_string(n);
  return name;
}

// Adds the source's resources that `mine` lacks, by category and then by name. A category both
// have is written back as a direct dictionary, so that a dictionary the pages share stays as it is.
// A font both name differently takes a new name here, listed in `renamed` (old, new): the copied
// fields' appearance texts are to name it so; other categories keep the destination's entry.
bool merge_resources(CopyContext& context, CosDocument& destination, CosDictionary& mine, const CosDictionary& theirs,
                     std::vector<std::pair<std::string, std::string>>& renamed) {
  bool changed = false;
  for (const cos::CosDictEntry& category : theirs.entries()) {
    const CosObject* held = mine.get(category.key);
    if (held == nullptr) {
      mine.set(category.key, copy_value(context, destination, category.value, std::nullopt));
      changed = true;
      continue;
    }
    const auto their_names = resolve_dictionary(context.source, &category.value);
    auto my_names = resolve_dictionary(destination, held);
    if (!their_names || !my_names) continue;
    const bool fonts = category.key == "Font";
    bool added = false;
    for (const cos::CosDictEntry& named : their_names->entries()) {
      const CosObject* same_name = my_names->get(named.key);
      if (same_name != nullptr && (!fonts || same_value(context.source, named.value, destination, *same_name)))
        continue;
      std::string name = named.key;
      if (same_name != nullptr) {
        name = free_resource_name(*my_names, *their_names, named.key);
        renamed.emplace_back(named.key, name);
      }
      my_names->set(name, copy_value(context, destination, named.value, std::nullopt));
      added = true;
    }
    if (!added) continue;
    mine.set(category.key, CosObject(std::move(*my_names)));
    changed = true;
  }
  return changed;
}

bool is_delimiter(char c) {
  return std::string_view(" \t\r\n\f\0()<>[]{}/%", 16).find(c) != std::string_view::npos;
}

// The default appearance text with each font name that was renamed written under its new name.
std::string renamed_fonts_text(std::string_view da, const std::vector<std::pair<std::string, std::string>>& renamed) {
  std::string out;
  std::size_t pos = 0;
  while (pos < da.size()) {
    if (da[pos] != '/') {
      out += da[pos++];
      continue;
    }
    std::size_t end = pos + 1;
    while (end < da.size() && !is_delimiter(da[end])) ++end;
    const std::string_view word = da.substr(pos + 1, end - pos - 1);
    const auto hit = std::ranges::find(renamed, word, [](const auto& pair) { return std::string_view(pair.first); });
    out += "/";
    out += hit != renamed.end() ? std::string_view(hit->second) : word;
    pos = end;
  }
  return out;
}

// A /DA value with the renamed fonts; none when it names none of them or is no string.
std::optional<CosObject> renamed_da(const CosDocument& doc, const CosObject& value,
                                    const std::vector<std::pair<std::string, std::string>>& renamed) {
  const cos::ObjectRef resolved = doc.resolve(value);
  const cos::CosString* text = resolved ? resolved->as_string() : nullptr;
  if (text == nullptr) return std::nullopt;
  const std::string before(text->bytes.begin(), text->bytes.end());
  const std::string after = renamed_fonts_text(before, renamed);
  if (after == before) return std::nullopt;
  return CosObject::new_string(after);
}

// Rewrites the /DA of the copied fields and of everything below them (kids and widgets).
void rename_fonts_in_fields(CosDocument& destination, const std::vector<ObjectId>& fields,
                            const std::vector<std::pair<std::string, std::string>>& renamed) {
  if (renamed.empty()) return;
  std::vector<ObjectId> pending(fields.begin(), fields.end());
  IdSet seen;
  while (!pending.empty()) {
    const ObjectId id = pending.back();
    pending.pop_back();
    if (insert_seen(seen, id)) continue;
    auto dict = fetch_dictionary(destination, id);
    if (!dict) continue;
    if (const auto kids = resolve_array(destination, dict->get("Kids"))) {
      for (const CosObject& kid : *kids) {
        if (const ObjectId* kid_id = kid.as_reference()) pending.push_back(*kid_id);
      }
    }
    const CosObject* da = dict->get("DA");
    if (da == nullptr) continue;
    if (std::optional<CosObject> changed = renamed_da(destination, *da, renamed)) {
      dict->set("DA", std::move(*changed));
      (void)store_dictionary(destination, id, std::move(*dict));
    }
  }
}

// Writes the defaults the destination's form gives differently onto each copied field that has
// none of its own; kids without their own value inherit them from there.
void push_defaults_to_fields(CosDocument& destination, const std::vector<ObjectId>& fields,
                             const std::vector<std::pair<std::string_view, CosObject>>& defaults) {
  if (defaults.empty()) return;
  for (const ObjectId field : fields) {
    auto dict = fetch_dictionary(destination, field);
    if (!dict) continue;
    bool changed = false;
    for (const auto& [key, value] : defaults) {
      if (dict->contains(key)) continue;
      dict->set(std::string(key), value);
      changed = true;
    }
    if (changed) (void)store_dictionary(destination, field, std::move(*dict));
  }
}

}  // namespace

std::expected<void, OrganizeError> carry_form_defaults(CopyContext& context, CosDocument& destination,
                                                       const std::vector<ObjectId>& fields) {
  if (fields.empty()) return {};
  const auto source_form = interactive_form(context.source);
  if (!source_form) return {};
  const auto root = destination.trailer().get_reference("Root");
  if (!root) return std::unexpected(OrganizeError::no_page_tree());
  const auto catalog = fetch_dictionary(destination, *root);
  if (!catalog) return std::unexpected(OrganizeError::no_page_tree());
  const CosObject* form_value = catalog->get("AcroForm");
  const ObjectId* form_id = form_value != nullptr ? form_value->as_reference() : nullptr;
  if (form_id == nullptr) return {};
  auto form = fetch_dictionary(destination, *form_id);
  if (!form) return {};

  bool changed = false;
  if (is_true(context.source, source_form->get("NeedAppearances")) &&
      !is_true(destination, form->get("NeedAppearances"))) {
    form->set("NeedAppearances", CosObject(true));
    changed = true;
  }
  std::vector<std::pair<std::string, std::string>> renamed;
  if (const auto theirs = resolve_dictionary(context.source, source_form->get("DR"))) {
    CosDictionary mine = resolve_dictionary(destination, form->get("DR")).value_or(CosDictionary{});
    if (merge_resources(context, destination, mine, *theirs, renamed)) {
      form->set("DR", CosObject(std::move(mine)));
      changed = true;
    }
  }
  // The copied fields' own texts first: their defaults below are written with the new names.
  rename_fonts_in_fields(destination, fields, renamed);
  std::vector<std::pair<std::string_view, CosObject>> differing;
  for (const std::string_view key : kInheritedDefaults) {
    const CosObject* theirs = source_form->get(key);
    if (theirs == nullptr) continue;
    CosObject value = copy_value(context, destination, *context.source.resolve(*theirs), std::nullopt);
    if (key == "DA") {
      if (std::optional<CosObject> with_new_names = renamed_da(destination, value, renamed))
        value = std::move(*with_new_names);
    }
    const CosObject* mine = form->get(key);
    if (mine == nullptr) {
      form->set(std::string(key), value);
      changed = true;
    } else if (*destination.resolve(*mine) != value) {
      differing.emplace_back(key, value);
    }
  }
  push_defaults_to_fields(destination, fields, differing);
  if (changed) store_object(destination, *form_id, CosObject(std::move(*form)));
  return {};
}

}  // namespace quirelet::organize::detail
