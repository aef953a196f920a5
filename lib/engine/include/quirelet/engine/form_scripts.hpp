#pragma once
// The session form-script runner: the event scripts of an XFA form run one by one on workers of
// their own, under limits, with what they asked for written back into the form's fields, its
// XFA data, its presence and access overrides and, when needed, a new layout of its pages.
#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/engine/script_effects.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/js/formcalc_worker.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/script_nodes.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::engine {

// What an XFA event script asked for, as its worker recorded it.
using ScriptEffect = js::XfaScriptEffect;

inline constexpr std::uint64_t kMaxFormScriptRuns = 2000;
inline constexpr std::uint64_t kFormScriptBudgetMs = 3000;
inline constexpr std::uint64_t kRunFormScriptBudgetMs = 5000;
inline constexpr std::uint64_t kMaxRelayouts = 50;
inline constexpr std::size_t kMaxScriptMessages = 100;
inline constexpr std::size_t kMaxScriptConsoleLines = 1000;
inline constexpr std::size_t kMaxScriptNotices = 100;

// What one session reports back to the engine and keeps afterwards.
struct FormScriptContext {
  PendingScriptEffects& effects;
  std::uint64_t page_count = 0;
  // The datasets stream this form's scripts wrote last, reused by later writes.
  std::optional<cos::ObjectId> datasets;
  bool ran_too_long = false;
};

struct FieldCacheEntry {
  std::vector<std::string> values;
  std::string on_state;
  forms::FieldKind kind = forms::FieldKind::Text;
  bool multi_select = false;
};

using FieldCache = std::unordered_map<std::string, FieldCacheEntry>;

struct FormScriptSession {
  FormScriptSession(cos::CosDocument& document_in, const xfa::XfaTemplate& template_in, FormScriptContext& context_in)
      : document(document_in), xfa_template(template_in), context(context_in) {}

  cos::CosDocument& document;
  const xfa::XfaTemplate& xfa_template;
  FormScriptContext& context;
  std::uint64_t budget_ms = kFormScriptBudgetMs;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::optional<xfa::ScriptNodeTree> node_tree;
  std::vector<xfa::XfaDataChange> pending_data;
  std::optional<xfa::XfaDataTree> xfa_data;
  xfa::XfaOverrides xfa_overrides;
  std::map<std::string, std::vector<std::string>> pending_values;
  std::optional<xfa::FieldSomMap> som_map;
  std::optional<FieldCache> field_values;
  std::uint64_t scripts_run = 0;
  std::uint64_t scripts_skipped = 0;
  std::uint64_t layouts_repeated = 0;
  std::uint64_t texts_left_out = 0;
  std::uint64_t values_changed = 0;
  std::uint64_t rows_changed = 0;
  std::uint64_t objects_changed = 0;
  bool relayout_deferred = false;
  bool truncation_noticed = false;
  bool overrides_dirty = false;
};

// A session over the document's current data and overrides, its budget starting now.
[[nodiscard]] FormScriptSession make_form_script_session(cos::CosDocument& document,
                                                         const xfa::XfaTemplate& xfa_template,
                                                         FormScriptContext& context, std::uint64_t budget_ms);

struct ScriptChangeCounts {
  std::uint64_t values = 0;
  std::uint64_t rows = 0;
  std::uint64_t objects = 0;
};

// Error texts come only from the write-back; none: the script was skipped by a limit.
[[nodiscard]] std::expected<std::optional<js::XfaScriptResult>, std::string> execute_form_scripts(
    FormScriptSession& session, const xfa::XfaScriptEntry& entry, std::string_view value);
// Every calculate script once, in list order, with the values they produce applied.
[[nodiscard]] std::expected<void, std::string> run_session_scripts(FormScriptSession& session);
[[nodiscard]] std::vector<xfa::XfaScriptEntry> collect_field_scripts_for_event(FormScriptSession& session,
                                                                               std::string_view som_path,
                                                                               std::string_view activity);
// Writes what is pending, files the finish notices and returns the counts.
[[nodiscard]] std::expected<ScriptChangeCounts, std::string> describe_script_outcome(FormScriptSession&& session);
const xfa::ScriptNodeTree& ensure_script_node_tree(FormScriptSession& session);
// The session's node tree as one script execution takes it over: a copy of its own.
[[nodiscard]] xfa::ScriptNode copy_script_node_tree(FormScriptSession& session);

// Write-back.
const FieldCache& field_cache(FormScriptSession& session);
const xfa::FieldSomMap& som_map(FormScriptSession& session);
void set_value_from_script(FormScriptSession& session, std::string_view som_path, std::string_view value);
void record_data_change(FormScriptSession& session, xfa::XfaDataChange change);
[[nodiscard]] std::expected<void, std::string> flush_script_changes(FormScriptSession& session);
[[nodiscard]] std::expected<void, std::string> relayout_after_scripts(FormScriptSession& session);
[[nodiscard]] std::expected<void, std::string> reset_fields_from_script(FormScriptSession& session,
                                                                        const std::vector<std::string>& som_paths);
// Queues the values of the named fields (all without names) into the XFA data where it differs;
// the count of values queued.
std::uint64_t sync_data_with_fields(FormScriptSession& session, const std::optional<std::vector<std::string>>& names);
// Walks `table` (SOM name to field name) on from `at`: the field name of the next entry that one
// of `references` names, with `at` left just past it; none at the end. A reference names an entry
// when its dot-separated parts (indexes, a leading "xfa.form." or "$form." and empty parts
// dropped) occur next to each other among the entry's.
[[nodiscard]] std::optional<std::string> next_som_match(const xfa::FieldSomMap& table,
                                                        std::span<const std::string> references,
                                                        xfa::FieldSomMap::const_iterator& at);

// Appends while the list is shorter than the cap; a dropped text is counted.
void append_capped(std::vector<std::string>& list, std::string text, std::size_t cap, std::uint64_t& left_out);

}  // namespace quirelet::engine
