/*
 * Decides which optional content is drawn. load collects the ids of hidden groups from the
 * document's default configuration and then from the caller's overrides; a group not in that set
 * is visible. While content is interpreted, each entry into optional content pushes one result on
 * a VisibilityStack. That result already includes the enclosing levels, so is_visible needs only
 * the top entry.
 */
#include "quirelet/pdf-interpret/optional_content.hpp"

#include <optional>
#include <string_view>

#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/xref.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxArray;
using pdf_syntax::SyntaxArrayIter;
using pdf_syntax::SyntaxDict;
using pdf_syntax::SyntaxName;
using pdf_syntax::SyntaxObjectId;

enum class Policy : std::uint8_t { AllOn, AnyOn, AnyOff, AllOff };

// A missing or unknown P is read as AnyOn.
Policy read_policy(const SyntaxDict& membership) {
  const std::optional<SyntaxName> name = membership.get_name("P");
  if (!name) return Policy::AnyOn;
  if (*name == std::string_view("AllOn")) return Policy::AllOn;
  if (*name == std::string_view("AnyOff")) return Policy::AnyOff;
  if (*name == std::string_view("AllOff")) return Policy::AllOff;
  return Policy::AnyOn;
}

// Calls `visit` with every element of the array that is written as an indirect reference.
template <typename Visit>
void for_each_reference(const SyntaxArray& array, Visit visit) {
  SyntaxArrayIter iter = array.iter();
  while (!iter.at_end()) {
    std::optional<pdf_syntax::MaybeRef<pdf_syntax::SyntaxObject>> element = iter.next_maybe_ref();
    if (!element) return;
    // Elements written directly are skipped, since only a reference supplies the id that groups
    // are tracked by.
    if (element->is_ref()) visit(element->ref());
  }
}

// Content inside a hidden level stays hidden whatever its own group says. The current top is read
// before the new entry is added.
void push_combined(VisibilityStack& visibility, bool visible) {
  visibility.push_back(visible && is_visible(visibility));
}

}  // namespace

OptionalContentConfig OptionalContentConfig::load(const pdf_syntax::SyntaxContext& context,
                                                  std::span<const LayerOverride> overrides) {
  OptionalContentConfig config;
  const pdf_syntax::SyntaxXref* xref = context.xref();
  // Each step of this chain depends on the one before. If any is missing, the document hides
  // nothing and only the overrides count.
  const std::optional<SyntaxDict> catalog = xref != nullptr ? context.resolve_dict(xref->root_id) : std::nullopt;
  const std::optional<SyntaxDict> properties = catalog ? catalog->get_dict("OCProperties") : std::nullopt;
  const std::optional<SyntaxDict> defaults = properties ? properties->get_dict("D") : std::nullopt;
  if (defaults) {
    const std::optional<SyntaxName> base_state = defaults->get_name("BaseState");
    // Hides every listed group first, so that the ON array can bring single ones back.
    if (base_state && *base_state == std::string_view("OFF")) {
      if (const std::optional<SyntaxArray> groups = properties->get_array("OCGs"))
        for_each_reference(*groups, [&config](SyntaxObjectId id) { config.hide(id); });
    }
    config.apply_state_array(*defaults, "ON", OcStateChange::Remove);
    // Applied after ON, so a group listed in both arrays ends up hidden.
    config.apply_state_array(*defaults, "OFF", OcStateChange::Insert);
  }
  // Applied last, so the caller's choice beats the document; of two choices for the same group,
  // the later one holds.
  for (const LayerOverride& choice : overrides) {
    const SyntaxObjectId id = SyntaxObjectId::from_unsigned(choice.num, choice.gen);
    if (choice.visible)
      config.show(id);
    else
      config.hide(id);
  }
  return config;
}

void OptionalContentConfig::apply_state_array(const SyntaxDict& config, std::string_view key, OcStateChange change) {
  const std::optional<SyntaxArray> groups = config.get_array(key);
  if (!groups) return;
  for_each_reference(*groups, [this, change](SyntaxObjectId id) {
    if (change == OcStateChange::Remove)
      show(id);
    else
      hide(id);
  });
}

bool OptionalContentConfig::is_hidden(SyntaxObjectId id) const {
  return hidden_.contains(id);
}
void OptionalContentConfig::hide(SyntaxObjectId id) {
  hidden_.insert(id);
}
void OptionalContentConfig::show(SyntaxObjectId id) {
  hidden_.erase(id);
}

// Pushes exactly one entry in either branch. A membership dictionary has no state of its own and
// is worked out from the groups it lists; anything else is looked up by its reference.
void OptionalContentConfig::enter_group(VisibilityStack& visibility, const SyntaxDict& group,
                                        SyntaxObjectId ref) const {
  const std::optional<SyntaxName> type = group.get_name("Type");
  if (type && *type == std::string_view("OCMD")) {
    enter_membership(visibility, group);
    return;
  }
  push_combined(visibility, !is_hidden(ref));
}

void OptionalContentConfig::enter_membership(VisibilityStack& visibility, const SyntaxDict& membership) const {
  std::size_t groups = 0;
  std::size_t hidden = 0;
  const auto count = [&](SyntaxObjectId id) {
    ++groups;
    if (is_hidden(id)) ++hidden;
  };
  // OCGs may be an array of groups or a single reference, so the second form is tried when no
  // array is found.
  if (const std::optional<SyntaxArray> array = membership.get_array("OCGs"))
    for_each_reference(*array, count);
  else if (const std::optional<SyntaxObjectId> single = membership.get_ref("OCGs"))
    count(*single);

  bool visible = true;
  // With no groups counted the policy is not consulted and the content counts as visible; AnyOff
  // would otherwise hide it.
  if (groups != 0) {
    // With three groups of which one is hidden, AnyOn and AnyOff show the content, while AllOn and
    // AllOff hide it.
    switch (read_policy(membership)) {
      case Policy::AllOn: visible = hidden == 0; break;
      case Policy::AnyOn: visible = hidden < groups; break;
      case Policy::AnyOff: visible = hidden > 0; break;
      case Policy::AllOff: visible = hidden == groups; break;
    }
  }
  push_combined(visibility, visible);
}

// Returns true exactly when it has pushed an entry, so the caller can tell whether there is one to
// remove later. If OC is absent or does not yield a dictionary, the stack is untouched.
bool InterpreterContext::enter_optional_content(const SyntaxDict& dict) {
  const std::optional<SyntaxDict> oc = dict.get_dict("OC");
  if (!oc) return false;
  // How OC is written decides: a reference names a group (or an OCMD), a direct dictionary is
  // only ever read as a membership dictionary.
  if (const std::optional<SyntaxObjectId> ref = dict.get_ref("OC"))
    optional_content.enter_group(visibility, *oc, *ref);
  else
    optional_content.enter_membership(visibility, *oc);
  return true;
}

// Adds a level that repeats the current visibility, so the stack deepens by one without changing
// what is drawn.
void push_unchanged_visibility(VisibilityStack& visibility) {
  visibility.push_back(is_visible(visibility));
}

bool is_visible(const VisibilityStack& visibility) noexcept {
  // Outside all optional content the stack is empty, and content is visible.
  return visibility.empty() || visibility.back();
}

}  // namespace quirelet::pdf_interpret
