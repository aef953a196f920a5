// Writing what XFA form scripts asked for into the engine's working document: field values
// through the SOM map, everything else into the XFA data, presence and access into the overrides
// record, and a new layout of the dynamic form when its shape changed. The services used keep
// the names of the libraries that define them (next_som_match, apply_data_change,
// store_data_changes, data_value_at), also called match_som_paths, apply_xfa_data_change,
// write_xfa_data_changes and xfa_data_value_at.
#include <algorithm>
#include <ranges>

#include "quirelet/engine/form_scripts.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/form_updates.hpp"
#include "quirelet/xfa/datasets_store.hpp"
#include "quirelet/xfa/field_data.hpp"
#include "quirelet/xfa/layout_driver.hpp"

namespace quirelet::engine {
namespace {

using forms::FieldKind;

// Bit 21 counting from zero. field_cache tests it only on list fields, so an entry of any other
// kind is never marked multi-select.
constexpr std::uint32_t kMultiSelectFlag = 0x200000;

// Gives a view into the caller's text, so the result must not outlive it. " a b \n" becomes "a b";
// text of nothing but white space becomes empty.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kSpace);
  // Without this, substr would be called with npos and throw.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// An empty list and a list holding one empty string both come out as "", so the two can't be told
// apart in the result.
std::string joined_lines(const std::vector<std::string>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) text += '\n';
    text += values[i];
  }
  return text;
}

// Splits a script's text into one choice per line, dropping blank lines and the space around each:
// "A\r\n\n B " gives "A" and "B". Empty text gives no choices, which clears the selection.
std::vector<std::string> selected_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (auto part : std::views::split(text, '\n')) {
    std::string_view line(part.begin(), part.end());
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trimmed(line);
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

// What the data holds for a field with these values.
std::string data_text(const FieldCacheEntry& entry, const std::vector<std::string>& values) {
  // A ticked box is stored as its on state and an unticked one as the empty string, whatever
  // spelling the script used to tick it.
  if (entry.kind == FieldKind::CheckBox) return values.empty() ? std::string() : entry.on_state;
  return joined_lines(values);
}

// Turns a script's text into the values the field should hold. No result at all means the kind
// can't be set from a script; an empty list is a real value that unticks or clears the field.
// set_value_from_script relies on that difference.
std::optional<std::vector<std::string>> values_for(const FieldCacheEntry& entry, std::string_view text) {
  switch (entry.kind) {
    case FieldKind::CheckBox:
      if (text == entry.on_state || xfa::value_selects_on_state(text, entry.on_state)) {
        return std::vector{entry.on_state};
      }
      // Text that doesn't select the on state is not refused: it unticks the box.
      return std::vector<std::string>{};
    case FieldKind::Radio: {
      const std::string_view value = trimmed(text);
      if (value.empty()) return std::vector<std::string>{};
      return std::vector{std::string(value)};
    }
    case FieldKind::List:
      // Only a multi-select list is split at line breaks. A single-choice list takes the text
      // whole, so "A\nB" is one value there and two here.
      if (entry.multi_select) return selected_lines(text);
      return std::vector{std::string(text)};
    case FieldKind::PushButton:
    case FieldKind::Signature: return std::nullopt;
    case FieldKind::Text:
    case FieldKind::Combo: return std::vector{std::string(text)};
  }
  return std::nullopt;
}

// A multi-select list is compared by its parsed choices, in order, so other line endings or blank
// lines are no change. For the rest the script's raw text is held against the first value.
bool unchanged(const FieldCacheEntry& entry, const std::vector<std::string>& values, std::string_view text) {
  if (entry.kind == FieldKind::List && entry.multi_select) return values == entry.values;
  // A field with no value matches only empty text; this also keeps front() from being called on an
  // empty vector.
  if (entry.values.empty()) return text.empty();
  return entry.values.front() == text;
}

// Wraps plain values in the form set_field_values takes for the field's kind. A check box only
// needs to know whether there is a value, since values_for gives one just when the box is ticked.
forms::FieldValue field_value_of(const forms::FormField& field, const std::vector<std::string>& values) {
  switch (field.kind) {
    case FieldKind::CheckBox: return forms::FieldValue::Check{!values.empty()};
    case FieldKind::Radio:
      return forms::FieldValue::Radio{values.empty() ? std::nullopt : std::optional<std::string>(values.front())};
    case FieldKind::Combo:
    case FieldKind::List: return forms::FieldValue::Choice{values};
    default: return forms::FieldValue::Text{joined_lines(values)};
  }
}

// Sets the queued values in the document. The queue is emptied before the first write, so values
// are not queued again when one of them is refused and the function returns early.
std::expected<void, std::string> write_field_values(FormScriptSession& session) {
  auto pending = std::exchange(session.pending_values, {});
  // Collected once before the loop, so each comparison below is with the state before this batch.
  const std::vector<forms::FormField> fields = forms::collect_fields(session.document);
  forms::NoScriptRunner no_script;
  for (const auto& [name, values] : pending) {
    const auto field = std::ranges::find(fields, name, &forms::FormField::name);
    // A field that already holds these values is left alone: setting it again would rewrite its
    // value and appearance for nothing, and could be refused by its own checks.
    if (field == fields.end() || field->values == values) continue;
    if (auto set = forms::set_field_values(session.document, *field, field_value_of(*field, values), no_script); !set) {
      return std::unexpected(set.error().describe());
    }
  }
  // Runs once after the loop, so calculations see the whole batch and not a half-written form.
  if (auto recalculated = forms::recalculate_fields(session.document, no_script); !recalculated) {
    return std::unexpected(recalculated.error().describe());
  }
  // Recalculation can change fields no script touched, so the cache is dropped and field_cache
  // reads the document again at its next use.
  session.field_values.reset();
  return {};
}

// "form1[0].page[1].name" becomes "form1.page.name". A stray closing bracket is dropped, and an
// opening one that is never closed takes the rest of the text with it.
std::string strip_som_indexes(std::string_view text) {
  std::string out;
  bool inside = false;
  for (const char c : text) {
    if (inside) {
      inside = c != ']';
    } else if (c == '[') {
      inside = true;
    } else if (c != ']') {
      out += c;
    }
  }
  return out;
}

// Empty parts are skipped, so "a..b" and ".a.b" both give "a" and "b".
std::vector<std::string> som_parts(std::string_view text) {
  std::vector<std::string> parts;
  for (auto part : std::views::split(text, '.')) {
    if (part.begin() != part.end()) parts.emplace_back(part.begin(), part.end());
  }
  return parts;
}

}  // namespace

namespace {

// Whether `reference` names `entry`: its parts, once trimmed, without indexes and without a
// leading "xfa.form." or "$form.", occur next to each other among the entry's parts.
bool som_reference_names(std::string_view reference, std::string_view entry) {
  // Indexes go before the prefix is tested, so "xfa[0].form[0].name" loses its prefix too.
  std::string wanted = strip_som_indexes(trimmed(reference));
  if (wanted.starts_with("xfa.form.")) {
    wanted.erase(0, 9);
  } else if (wanted.starts_with("$form.")) {
    wanted.erase(0, 6);
  }
  const std::vector<std::string> needle = som_parts(wanted);
  // A reference such as "xfa.form." has no parts left and names no field.
  if (needle.empty()) return false;
  const std::vector<std::string> hay = som_parts(strip_som_indexes(entry));
  // Whole parts must match in an unbroken run: "page.name" names "form1.page.name", but
  // "form1.name" and "nam" do not.
  return !std::ranges::search(hay, needle).empty();
}

}  // namespace

// Walks the table from `at` to the next entry that one of the references names, and returns its
// field name. The caller keeps `at` between calls, so the table must not be rebuilt during the
// walk. A field reached by several paths is returned once for each.
std::optional<std::string> next_som_match(const xfa::FieldSomMap& table, std::span<const std::string> references,
                                          xfa::FieldSomMap::const_iterator& at) {
  for (; at != table.end(); ++at) {
    const auto& [som, name] = *at;
    if (std::ranges::any_of(references, [&](const std::string& r) { return som_reference_names(r, som); })) {
      // Steps past the match before returning; otherwise the next call would find the same entry
      // again.
      return (at++)->second;
    }
  }
  return std::nullopt;
}

// Built from the document on first use and kept until someone resets session.field_values. The
// returned reference is into that optional, so it ends with the next reset.
const FieldCache& field_cache(FormScriptSession& session) {
  if (!session.field_values) {
    FieldCache cache;
    for (const forms::FormField& field : forms::collect_fields(session.document)) {
      // Stands in when the field has no widget or its first widget names no on state.
      std::string on_state = "1";
      if (!field.widgets.empty() && field.widgets.front().on_state) on_state = *field.widgets.front().on_state;
      cache.insert_or_assign(field.name,
                             FieldCacheEntry{field.values, std::move(on_state), field.kind,
                                             field.kind == FieldKind::List && (field.flags & kMultiSelectFlag) != 0});
    }
    session.field_values = std::move(cache);
  }
  return *session.field_values;
}

// Kept across value changes; relayout_after_scripts drops it, because a new layout can change
// which fields exist.
const xfa::FieldSomMap& som_map(FormScriptSession& session) {
  if (!session.som_map) session.som_map = xfa::map_fields_by_som(session.document);
  return *session.som_map;
}

// Applies the change to the data in memory at once, so later reads see it, and queues it for
// flush_script_changes to store in the document. A form without data gets an empty root first.
void record_data_change(FormScriptSession& session, xfa::XfaDataChange change) {
  if (!session.xfa_data) {
    session.xfa_data.emplace();
    session.xfa_data->name = "data";
  }
  xfa::apply_data_change(*session.xfa_data, change);
  // The change is moved away here, so it has to be applied before this line.
  session.pending_data.push_back(std::move(change));
  session.node_tree.reset();
}

// A path that leads to a field updates the cache, the pending values and the data; any other path
// changes the data alone. The field values and data reach the document only with
// flush_script_changes.
void set_value_from_script(FormScriptSession& session, std::string_view som_path, std::string_view value) {
  std::vector<xfa::SomPathStep> steps = xfa::parse_som_path(som_path);
  const xfa::FieldSomMap& map = som_map(session);
  // The lookup needs the path exactly as the map spells it, indexes included, unlike the loose
  // matching of next_som_match.
  const auto named = map.find(std::string(som_path));
  if (named == map.end()) {
    const xfa::XfaDataNode* node = session.xfa_data ? xfa::resolve_data_path(*session.xfa_data, steps) : nullptr;
    // Only an existing node with the same value is skipped. Setting a missing node to "" is still
    // recorded.
    if (node != nullptr && node->value == value) return;
    record_data_change(session, xfa::XfaDataChange::SetValue{std::move(steps), std::string(value)});
    ++session.values_changed;
    return;
  }
  const std::string name = named->second;
  // Called for its effect: it fills session.field_values, whose entry is then changed directly
  // below.
  field_cache(session);
  const auto cached = session.field_values->find(name);
  if (cached == session.field_values->end()) return;
  FieldCacheEntry& entry = cached->second;
  auto values = values_for(entry, value);
  // Push buttons and signature fields stop here as well, so their data stays untouched.
  if (!values || unchanged(entry, *values, value)) return;
  std::string text = data_text(entry, *values);
  // The cache takes the new value now, so a second identical set before the flush is seen as no
  // change.
  entry.values = *values;
  // A later set of the same field replaces the earlier one, so only the last value is written.
  session.pending_values.insert_or_assign(name, std::move(*values));
  record_data_change(session, xfa::XfaDataChange::SetValue{std::move(steps), std::move(text)});
  ++session.values_changed;
}

std::expected<void, std::string> flush_script_changes(FormScriptSession& session) {
  // Remembered because the queue is emptied below, while the reading back at the end still depends
  // on it.
  const bool data_written = !session.pending_data.empty();
  if (data_written) {
    auto changes = std::exchange(session.pending_data, {});
    auto stored = xfa::store_data_changes(session.document, changes, session.context.datasets);
    if (!stored) return std::unexpected(stored.error().fmt());
    // The next flush must start from the object this one wrote.
    if (stored->written_object) session.context.datasets = stored->written_object;
    for (std::string& notice : stored->notices) {
      append_capped(session.context.effects.console_lines, std::move(notice), kMaxScriptConsoleLines,
                    session.texts_left_out);
    }
  }
  if (!session.pending_values.empty()) {
    if (auto written = write_field_values(session); !written) return written;
  }
  if (session.overrides_dirty) {
    if (auto written = xfa::write_xfa_overrides(session.document, session.xfa_overrides); !written) {
      return std::unexpected(written.error().fmt());
    }
    // Cleared only after the write succeeded, so a failed one is tried again at the next flush.
    session.overrides_dirty = false;
  }
  if (data_written) {
    // Read back after all the writes, so the data in memory matches what the document now holds.
    session.xfa_data = xfa::read_xfa_data(session.document);
    session.node_tree.reset();
  }
  return {};
}

// Lays the form out again at most kMaxRelayouts times. Further requests succeed without doing
// anything but setting relayout_deferred, so a script that keeps asking can't loop here without
// end.
std::expected<void, std::string> relayout_after_scripts(FormScriptSession& session) {
  if (session.layouts_repeated >= kMaxRelayouts) {
    // The flag also keeps the notice from being repeated for each further request.
    if (!session.relayout_deferred) {
      session.relayout_deferred = true;
      append_capped(session.context.effects.notices,
                    "The form's scripts asked to lay it out again more than " + std::to_string(kMaxRelayouts) +
                        " times; the form is laid out once more when they finish",
                    kMaxScriptNotices, session.texts_left_out);
    }
    return {};
  }
  ++session.layouts_repeated;
  // The layout works on the document, so queued values and overrides have to be in it first.
  if (auto flushed = flush_script_changes(session); !flushed) return flushed;
  auto laid_out = xfa::relayout_xfa_form(session.document, session.xfa_template);
  if (!laid_out) return std::unexpected(laid_out.error().fmt());
  for (std::string& warning : laid_out->warnings) {
    append_capped(session.context.effects.console_lines, std::move(warning), kMaxScriptConsoleLines,
                  session.texts_left_out);
  }
  // The new layout's fields need their appearances built before the document can show them.
  for (const forms::FormField& field : forms::collect_fields(session.document)) {
    if (auto built = forms::build_widget_appearance(session.document, field.name); !built) {
      return std::unexpected(field.name + ": " + built.error().describe());
    }
  }
  // The paths, field values and node tree all describe the fields as they were before this layout.
  session.som_map.reset();
  session.field_values.reset();
  session.node_tree.reset();
  return {};
}

// Carries values from the fields into the data, the opposite way to set_value_from_script, and
// returns how many data values changed. Without `names` it covers every mapped field; an empty
// list would cover none.
std::uint64_t sync_data_with_fields(FormScriptSession& session, const std::optional<std::vector<std::string>>& names) {
  std::uint64_t changed = 0;
  // The reference stays good through the loop because record_data_change resets the node tree but
  // not the field cache.
  const FieldCache& cache = field_cache(session);
  for (const auto& [som, name] : som_map(session)) {
    if (names && std::ranges::find(*names, name) == names->end()) continue;
    const auto cached = cache.find(name);
    if (cached == cache.end()) continue;
    const FieldCacheEntry& entry = cached->second;
    if (entry.kind == FieldKind::PushButton || entry.kind == FieldKind::Signature) continue;
    std::string text = data_text(entry, entry.values);
    std::vector<xfa::SomPathStep> steps = xfa::parse_som_path(som);
    const std::string* current = session.xfa_data ? xfa::data_value_at(*session.xfa_data, steps) : nullptr;
    // A missing node counts as empty, so an empty field doesn't add one.
    if (text == (current != nullptr ? *current : std::string())) continue;
    record_data_change(session, xfa::XfaDataChange::SetValue{std::move(steps), std::move(text)});
    ++changed;
  }
  return changed;
}

// Resets the fields the references name, or the whole form when the list is empty, then brings the
// data into line.
std::expected<void, std::string> reset_fields_from_script(FormScriptSession& session,
                                                          const std::vector<std::string>& som_paths) {
  // Values set before the reset must be written before it; left in the queue, they would overwrite
  // the reset values at the next flush.
  if (auto flushed = flush_script_changes(session); !flushed) return flushed;
  std::optional<std::vector<std::string>> names;
  if (!som_paths.empty()) {
    std::vector<std::string> matched;
    const xfa::FieldSomMap& table = som_map(session);
    auto at = table.begin();
    while (std::optional<std::string> name = next_som_match(table, som_paths, at)) {
      if (std::ranges::find(matched, *name) == matched.end()) matched.push_back(std::move(*name));
    }
    // Without this, references that name nothing would go on with an empty list of names.
    if (matched.empty()) return {};
    names = std::move(matched);
  }
  if (auto reset = forms::reset_form_fields(session.document, names); !reset) {
    return std::unexpected(reset.error().describe());
  }
  // Must come before the sync, which would otherwise copy the values from before the reset into
  // the data.
  session.field_values.reset();
  session.values_changed += sync_data_with_fields(session, names);
  // The sync drops the tree only when it records a change, so it is dropped here for the case
  // where the data already agreed.
  session.node_tree.reset();
  return {};
}

}  // namespace quirelet::engine
