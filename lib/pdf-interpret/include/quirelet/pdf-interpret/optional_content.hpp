#pragma once
// Optional content: which optional-content groups the document's default configuration,
// corrected by the user's per-layer choices, hides, and the visibility of content marked as
// belonging to groups or membership dictionaries. Visibility is kept on a stack whose top
// already folds in every enclosing entry, so the top alone says whether drawing happens.
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/object_id.hpp"

namespace quirelet::pdf_interpret {

// One user choice for a group, by the reference that reaches the group dictionary.
struct LayerOverride {
  std::uint32_t num = 0;
  std::uint32_t gen = 0;
  bool visible = true;
};

// Booleans; empty means visible.
using VisibilityStack = std::vector<bool>;

enum class OcStateChange : std::uint8_t { Remove, Insert };

class OptionalContentConfig {
 public:
  // The hidden set of the document behind `context` (its catalog's OCProperties /D), with the
  // overrides applied in order. A detached context or a document without optional content
  // hides nothing but the overrides marked hidden.
  [[nodiscard]] static OptionalContentConfig load(const pdf_syntax::SyntaxContext& context,
                                                  std::span<const LayerOverride> overrides);

  // Every indirect element of the array under `key` removed from (ON) or inserted into (OFF)
  // the hidden set; a missing key or a value that is no array does nothing.
  void apply_state_array(const pdf_syntax::SyntaxDict& config, std::string_view key, OcStateChange change);

  [[nodiscard]] bool is_hidden(pdf_syntax::SyntaxObjectId id) const;
  void hide(pdf_syntax::SyntaxObjectId id);
  void show(pdf_syntax::SyntaxObjectId id);

  // Pushes the visibility of content marked with the group (or OCMD) `group` reached through
  // `ref`.
  void enter_group(VisibilityStack& visibility, const pdf_syntax::SyntaxDict& group,
                   pdf_syntax::SyntaxObjectId ref) const;
  // Pushes the visibility of a membership dictionary by its P policy over its OCGs (VE is not
  // evaluated).
  void enter_membership(VisibilityStack& visibility, const pdf_syntax::SyntaxDict& membership) const;

 private:
  std::unordered_set<pdf_syntax::SyntaxObjectId, pdf_syntax::SyntaxObjectIdHash> hidden_;
};

// What BMC and BDC without an OC reference push: a copy of the top (true when empty).
void push_unchanged_visibility(VisibilityStack& visibility);

// True when the stack is empty or its top is true.
[[nodiscard]] bool is_visible(const VisibilityStack& visibility) noexcept;

}  // namespace quirelet::pdf_interpret
