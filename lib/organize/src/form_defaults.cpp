#include "form_defaults.hpp"

#include <array>
#include <optional>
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

// Adds the source's resources that `mine` lacks, by category and then by name. A category both
// have is written back as a direct dictionary, so that a dictionary the pages share stays as it is.
bool merge_resources(CopyContext& context, CosDocument& destination, CosDictionary& mine, const CosDictionary& theirs) {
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
    bool added = false;
    for (const cos::CosDictEntry& named : their_names->entries()) {
      if (my_names->contains(named.key)) continue;
      my_names->set(named.key, copy_value(context, destination, named.value, std::nullopt));
      added = true;
    }
    if (!added) continue;
    mine.set(category.key, CosObject(std::move(*my_names)));
    changed = true;
  }
  return changed;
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
  if (const auto theirs = resolve_dictionary(context.source, source_form->get("DR"))) {
    CosDictionary mine = resolve_dictionary(destination, form->get("DR")).value_or(CosDictionary{});
    if (merge_resources(context, destination, mine, *theirs)) {
      form->set("DR", CosObject(std::move(mine)));
      changed = true;
    }
  }
  std::vector<std::pair<std::string_view, CosObject>> differing;
  for (const std::string_view key : kInheritedDefaults) {
    const CosObject* theirs = source_form->get(key);
    if (theirs == nullptr) continue;
    const CosObject value = copy_value(context, destination, *context.source.resolve(*theirs), std::nullopt);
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
