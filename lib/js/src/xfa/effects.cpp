// Recording what a script changed and asked for, within the run's limits.
#include <algorithm>
#include <functional>

#include "quirelet/js/xfa_host.hpp"

namespace quirelet::js {
namespace {

// The byte length of the first `limit` characters, or none when the text has no more than that.
std::optional<std::size_t> cut_point(std::string_view text, std::size_t limit) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut falls
    // on the first byte of a character and never inside one. For "aéb" and a limit of 2, b starts
    // at byte 3 with two characters counted, and 3 is returned.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == limit) return i;
    ++chars;
  }
  return std::nullopt;
}

// For these kinds only the latest state of a node matters, so record_effect may overwrite an
// earlier entry. Other kinds are appended each time.
bool merges_in_place(XfaEffectKind kind) {
  return kind == XfaEffectKind::SetValue || kind == XfaEffectKind::SetPresence || kind == XfaEffectKind::SetAccess;
}

// The verb also picks the noun: "made" goes with changes, "showed" with messages, and any other
// word falls to console lines. The count is what was dropped beyond the limit, not the total.
std::string counted_note(std::string_view what, std::uint64_t limit, std::uint64_t count) {
  return "the script " + std::string(what) + " more than " + std::to_string(limit) + " " +
         std::string(what == "made"     ? "changes"
                     : what == "showed" ? "messages"
                                        : "console lines") +
         "; " + std::to_string(count) + " more were left out";
}

}  // namespace

std::size_t XfaEffectKeyHash::operator()(const XfaEffectKey& key) const noexcept {
  return std::hash<std::string>{}(key.som) * 31 + static_cast<std::size_t>(key.kind);
}

// The flag tells the caller whether to raise values_cut. Text of exactly kMaxValueChars characters
// comes back whole with false.
std::pair<std::string, bool> cut_value_text(std::string text) {
  const auto cut = cut_point(text, kMaxValueChars);
  if (!cut) return {std::move(text), false};
  text.resize(*cut);
  return {std::move(text), true};
}

// A cut message ends up one character over the limit, because the ellipsis is added after the cut.
std::string cut_message_text(std::string text) {
  const auto cut = cut_point(text, kMaxMessageChars);
  if (!cut) return text;
  text.resize(*cut);
  return text + "\u2026";
}

// The order matters: text is cut first, then messages meet their own quota, then a repeat setting
// is merged, and only what would lengthen the list meets kMaxEffects.
void record_effect(XfaScriptHost& host, XfaScriptEffect effect) {
  if (effect.kind == XfaEffectKind::SetValue) {
    auto [text, cut] = cut_value_text(std::move(effect.text));
    effect.text = std::move(text);
    if (cut) ++host.values_cut;
  }
  if (effect.kind == XfaEffectKind::Message) {
    if (host.messages_recorded >= kMaxMessages) {
      ++host.messages_dropped;
      return;
    }
    ++host.messages_recorded;
    // A message carries its text in the som slot, so that is the slot to cut.
    effect.som = cut_message_text(std::move(effect.som));
  }
  const bool keyed = merges_in_place(effect.kind);
  if (keyed) {
    // Only an entry at or after the barrier may be overwritten. If a value is set at position 0
    // and an instance is added at position 1, the barrier is 2; setting the same path again
    // appends at 2, because instance changes can make a path mean another node.
    const auto found = host.effect_index.find(XfaEffectKey{effect.kind, effect.som});
    if (found != host.effect_index.end() && found->second >= host.replace_barrier &&
        found->second < host.effects.size()) {
      // Overwriting keeps the entry's place and does not lengthen the list, so it still works once
      // the list is full.
      host.effects[found->second] = std::move(effect);
      return;
    }
  }
  if (host.effects.size() >= kMaxEffects) {
    ++host.effects_dropped;
    return;
  }
  const std::size_t position = host.effects.size();
  // The key copies effect.som, so this has to come before the effect is moved into the list. An
  // older position for the same key is replaced.
  if (keyed) host.effect_index.insert_or_assign(XfaEffectKey{effect.kind, effect.som}, position);
  if (effect.kind == XfaEffectKind::AddInstance || effect.kind == XfaEffectKind::RemoveInstance ||
      effect.kind == XfaEffectKind::ResetData)
    host.replace_barrier = position + 1;
  host.effects.push_back(std::move(effect));
}

// The node is updated as well as the effect list, so later reads in the same run see the new
// value. A removed node, or one that is neither a field nor an exclusion group, gives false and
// records nothing.
bool set_field_value(XfaScriptHost& host, XfaNodeIndex index, std::string text) {
  if (!is_live_node(host, index)) return false;
  XfaHostNode& node = host.nodes[index];
  if (node.node_class != XfaNodeClass::Field && node.node_class != XfaNodeClass::ExclGroup) return false;
  auto [value, cut] = cut_value_text(std::move(text));
  if (cut) ++host.values_cut;
  node.value = value;
  // The text is already cut: recording it does not count it again.
  record_effect(host, XfaScriptEffect{XfaEffectKind::SetValue, node.som, std::move(value), {}});
  return true;
}

bool set_presence_or_access(XfaScriptHost& host, XfaNodeIndex index, std::string_view property, std::string text) {
  if (index >= host.nodes.size()) return false;
  const bool presence = property == "presence";
  if (!presence && property != "access") return false;
  constexpr std::string_view kPresences[] = {"visible", "hidden", "invisible", "inactive"};
  constexpr std::string_view kAccesses[] = {"open", "readOnly", "protected", "nonInteractive"};
  const auto* words = presence ? kPresences : kAccesses;
  // Both tables hold four words and this search relies on that number, so a longer table needs it
  // changed too. The match is exact in case: "Hidden" is refused and leaves the node as it was.
  if (std::find(words, words + 4, text) == words + 4) return false;
  XfaHostNode& node = host.nodes[index];
  (presence ? node.presence : node.access) = text;
  record_effect(
      host,
      XfaScriptEffect{presence ? XfaEffectKind::SetPresence : XfaEffectKind::SetAccess, node.som, std::move(text), {}});
  return true;
}

void record_console_line(XfaScriptHost& host, std::string text) {
  if (host.console_lines.size() >= kMaxConsoleLines) {
    ++host.console_lines_dropped;
    return;
  }
  host.console_lines.push_back(cut_message_text(std::move(text)));
}

// The result is empty when no limit was met. values_cut counts assignments, so one field given an
// overlong value twice counts as two.
std::vector<std::string> collect_limit_notes(const XfaScriptHost& host) {
  std::vector<std::string> notes;
  if (host.effects_dropped != 0) notes.push_back(counted_note("made", kMaxEffects, host.effects_dropped));
  if (host.messages_dropped != 0) notes.push_back(counted_note("showed", kMaxMessages, host.messages_dropped));
  if (host.console_lines_dropped != 0)
    notes.push_back(counted_note("printed", kMaxConsoleLines, host.console_lines_dropped));
  if (host.values_cut != 0)
    notes.push_back("the script set " + std::to_string(host.values_cut) + " value(s) longer than " +
                    std::to_string(kMaxValueChars) + " characters; they were cut");
  return notes;
}

}  // namespace quirelet::js
