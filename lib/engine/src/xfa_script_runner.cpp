// Running the event scripts of an XFA form one at a time under the session's limits, and turning
// each run's effects into changes of the form.
#include <algorithm>
#include <map>
#include <utility>

#include "quirelet/engine/form_scripts.hpp"
#include "quirelet/js/xfa_javascript.hpp"

namespace quirelet::engine {
namespace {

using js::XfaEffectKind;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr std::size_t kMaxInstanceSearchDepth = 64;

struct RunLimits {
  std::uint64_t loops;
  std::uint64_t nesting;
  seconds time;
};

// Events a person triggers get more room than the ones the form fires by itself.
RunLimits limits_for(std::string_view activity) {
  if (activity == "click" || activity == "enter" || activity == "exit" || activity == "change") {
    return {1'000'000, 256, seconds(3)};
  }
  return {100'000, 64, seconds(1)};
}

bool budget_spent(const FormScriptSession& session) {
  const auto elapsed =
      std::max(std::chrono::steady_clock::now() - session.started, std::chrono::steady_clock::duration::zero());
  return elapsed >= std::chrono::milliseconds(session.budget_ms);
}

// A SOM reference split before its last step: the steps before it, the text before the last dot
// (empty without one) and the last step.
struct SomSplit {
  std::vector<xfa::SomPathStep> parent_steps;
  std::string parent;
  xfa::SomPathStep last;
};

std::optional<SomSplit> split_som_last_step(std::string_view som) {
  std::vector<xfa::SomPathStep> steps = xfa::parse_som_path(som);
  if (steps.empty()) return std::nullopt;
  SomSplit path;
  path.last = std::move(steps.back());
  steps.pop_back();
  path.parent_steps = std::move(steps);
  if (const auto dot = som.rfind('.'); dot != std::string_view::npos) path.parent = std::string(som.substr(0, dot));
  return path;
}

const xfa::ScriptNode* find_instance_parent(const xfa::ScriptNode& node, std::string_view som, std::size_t depth) {
  if (node.node_class != xfa::ScriptNodeClass::Field && node.som == som) return &node;
  if (depth >= kMaxInstanceSearchDepth) return nullptr;
  for (const xfa::ScriptNode& child : node.children) {
    if (const auto* found = find_instance_parent(child, som, depth + 1)) return found;
  }
  return nullptr;
}

std::uint64_t count_instances(const xfa::ScriptNode& root, const SomSplit& path) {
  const xfa::ScriptNode* parent = path.parent.empty() ? &root : find_instance_parent(root, path.parent, 0);
  if (parent == nullptr) return 0;
  return static_cast<std::uint64_t>(std::ranges::count_if(
      parent->children, [&](const xfa::ScriptNode& child) { return child.name == path.last.name; }));
}

using InstanceCounts = std::map<std::pair<std::string, std::string>, std::uint64_t>;

// Counted in the tree as it was before any of the outcome's instance effects.
InstanceCounts count_outcome_instances(FormScriptSession& session, const js::XfaScriptResult& outcome) {
  InstanceCounts counts;
  for (const ScriptEffect& effect : outcome.effects) {
    if (effect.kind != XfaEffectKind::AddInstance && effect.kind != XfaEffectKind::RemoveInstance) continue;
    const auto path = split_som_last_step(effect.som);
    if (!path) continue;
    auto key = std::pair(path->parent, path->last.name);
    if (counts.contains(key)) continue;
    counts.emplace(std::move(key), count_instances(ensure_script_node_tree(session).root, *path));
  }
  return counts;
}

// "{SOM path} ({activity}): {text}"
std::string filed_under(const xfa::XfaScriptEntry& entry, std::string_view text) {
  return entry.som_path + " (" + entry.activity + "): " + std::string(text);
}

void append_console(FormScriptSession& session, std::string text) {
  append_capped(session.context.effects.console_lines, std::move(text), kMaxScriptConsoleLines, session.texts_left_out);
}

void store_override(FormScriptSession& session, std::map<std::string, std::string>& map, const ScriptEffect& effect,
                    bool& relayout_needed) {
  auto [it, inserted] = map.try_emplace(effect.som, effect.text);
  if (!inserted) {
    if (it->second == effect.text) return;
    it->second = effect.text;
  }
  session.overrides_dirty = true;
  ++session.objects_changed;
  session.node_tree.reset();
  relayout_needed = true;
}

// Buttons alone may print, save, open links or move the focus.
void host_request(FormScriptSession& session, const xfa::XfaScriptEntry& entry, const ScriptEffect& effect) {
  if (entry.activity != "click") {
    std::string_view what = "move the focus";
    if (effect.kind == XfaEffectKind::Print) what = "print";
    if (effect.kind == XfaEffectKind::Save) what = "save";
    if (effect.kind == XfaEffectKind::GotoUrl) what = "open a link";
    append_console(session,
                   filed_under(entry, "a script may only " + std::string(what) + " when a button is clicked; ignored"));
    return;
  }
  auto& requests = session.context.effects.requests;
  switch (effect.kind) {
    case XfaEffectKind::Print: requests.emplace_back(js::PrintRequest{}); break;
    case XfaEffectKind::Save: requests.emplace_back(js::SaveRequest{}); break;
    case XfaEffectKind::GotoUrl: requests.emplace_back(js::LaunchUrlRequest{effect.som}); break;
    default: {
      const xfa::FieldSomMap& map = som_map(session);
      if (const auto found = map.find(effect.som); found != map.end()) {
        requests.emplace_back(js::SetFocusRequest{found->second});
      }
    }
  }
}

std::expected<void, std::string> apply_effects(FormScriptSession& session, const xfa::XfaScriptEntry& entry,
                                               const js::XfaScriptResult& outcome) {
  InstanceCounts counts = count_outcome_instances(session, outcome);
  bool relayout_needed = false;
  for (const ScriptEffect& effect : outcome.effects) {
    switch (effect.kind) {
      case XfaEffectKind::SetValue: set_value_from_script(session, effect.som, effect.text); break;
      case XfaEffectKind::SetPresence:
        store_override(session, session.xfa_overrides.presence, effect, relayout_needed);
        break;
      case XfaEffectKind::SetAccess:
        store_override(session, session.xfa_overrides.access, effect, relayout_needed);
        break;
      case XfaEffectKind::AddInstance:
      case XfaEffectKind::RemoveInstance: {
        // A path that names no step names no rows: the effect changes nothing, not even the layout.
        auto path = split_som_last_step(effect.som);
        if (!path) break;
        relayout_needed = true;
        std::uint64_t& count = counts[{path->parent, path->last.name}];
        ++session.rows_changed;
        if (effect.kind == XfaEffectKind::AddInstance) {
          const std::uint64_t wanted = std::max(path->last.index + 1, count + 1);
          ++count;
          record_data_change(session,
                             xfa::XfaDataChange::SetInstances{std::move(path->parent_steps), path->last.name, wanted});
        } else {
          if (count > 0) --count;
          path->parent_steps.push_back(std::move(path->last));
          record_data_change(session, xfa::XfaDataChange::RemoveNode{std::move(path->parent_steps)});
        }
        break;
      }
      case XfaEffectKind::Message:
        append_capped(session.context.effects.messages, effect.som, kMaxScriptMessages, session.texts_left_out);
        break;
      case XfaEffectKind::ResetData:
        if (auto reset = reset_fields_from_script(session, effect.names); !reset) return reset;
        break;
      case XfaEffectKind::Print:
      case XfaEffectKind::Save:
      case XfaEffectKind::GotoUrl:
      case XfaEffectKind::SetFocus: host_request(session, entry, effect); break;
      case XfaEffectKind::Beep: session.context.effects.requests.emplace_back(js::BeepRequest{}); break;
      case XfaEffectKind::Recalculate: break;  // the calculation pass runs anyway
      case XfaEffectKind::Relayout: relayout_needed = true; break;
    }
  }
  if (relayout_needed) return relayout_after_scripts(session);
  return {};
}

}  // namespace

void append_capped(std::vector<std::string>& list, std::string text, std::size_t cap, std::uint64_t& left_out) {
  if (list.size() < cap) {
    list.push_back(std::move(text));
  } else {
    ++left_out;
  }
}

FormScriptSession make_form_script_session(cos::CosDocument& document, const xfa::XfaTemplate& xfa_template,
                                           FormScriptContext& context, std::uint64_t budget_ms) {
  FormScriptSession session(document, xfa_template, context);
  session.budget_ms = budget_ms;
  session.xfa_data = xfa::read_xfa_data(document);
  session.xfa_overrides = xfa::read_xfa_overrides(document);
  session.started = std::chrono::steady_clock::now();
  return session;
}

const xfa::ScriptNodeTree& ensure_script_node_tree(FormScriptSession& session) {
  if (!session.node_tree) {
    session.node_tree = xfa::build_script_node_tree(
        session.xfa_template, session.xfa_data ? &*session.xfa_data : nullptr, session.xfa_overrides);
    if (session.node_tree->truncated && !session.truncation_noticed) {
      session.truncation_noticed = true;
      append_capped(session.context.effects.notices,
                    "The form has more than " + std::to_string(xfa::kMaxScriptNodes) +
                        " objects or 20000 scripted events; its scripts see only the first ones",
                    kMaxScriptNotices, session.texts_left_out);
    }
  }
  return *session.node_tree;
}

xfa::ScriptNode copy_script_node_tree(FormScriptSession& session) {
  return ensure_script_node_tree(session).root;
}

std::expected<std::optional<js::XfaScriptResult>, std::string> execute_form_scripts(FormScriptSession& session,
                                                                                    const xfa::XfaScriptEntry& entry,
                                                                                    std::string_view value) {
  if (session.scripts_run >= kMaxFormScriptRuns || budget_spent(session) || session.context.ran_too_long) {
    ++session.scripts_skipped;
    return std::nullopt;
  }
  ++session.scripts_run;
  const js::XfaEventTexts event{entry.activity, entry.som_path, std::string(value), {}};
  const js::XfaPageInfo page{{}, 0, session.context.page_count};
  xfa::ScriptNode tree = copy_script_node_tree(session);
  const RunLimits limits = limits_for(entry.activity);
  const auto time_limit = std::chrono::duration_cast<nanoseconds>(limits.time);
  js::XfaScriptResult outcome =
      entry.is_formcalc
          ? js::run_formcalc_worker(entry.code, event, page, std::move(tree), limits.loops, limits.nesting, time_limit)
          : js::run_xfa_javascript_worker(entry.code, event, page, std::move(tree), limits.loops, limits.nesting,
                                          time_limit);
  if (outcome.timed_out) session.context.ran_too_long = true;
  for (const std::string& line : outcome.console_lines) append_console(session, line);
  auto& notices = session.context.effects.notices;
  for (const std::string& note : outcome.notes) {
    append_capped(notices, filed_under(entry, note), kMaxScriptNotices, session.texts_left_out);
  }
  if (outcome.error) {
    append_capped(notices, filed_under(entry, *outcome.error), kMaxScriptNotices, session.texts_left_out);
    return outcome;
  }
  if (auto applied = apply_effects(session, entry, outcome); !applied) return std::unexpected(applied.error());
  return outcome;
}

std::vector<xfa::XfaScriptEntry> collect_field_scripts_for_event(FormScriptSession& session, std::string_view som_path,
                                                                 std::string_view activity) {
  std::vector<xfa::XfaScriptEntry> found;
  for (const xfa::XfaScriptEntry& entry : ensure_script_node_tree(session).scripts) {
    if (entry.som_path == som_path && entry.activity == activity) found.push_back(entry);
  }
  return found;
}

std::expected<void, std::string> run_session_scripts(FormScriptSession& session) {
  std::vector<xfa::XfaScriptEntry> calculations;
  for (const xfa::XfaScriptEntry& entry : ensure_script_node_tree(session).scripts) {
    if (entry.activity == "calculate") calculations.push_back(entry);
  }
  for (const xfa::XfaScriptEntry& entry : calculations) {
    auto ran = execute_form_scripts(session, entry, "");
    if (!ran) return std::unexpected(std::move(ran.error()));
    if (!*ran || (*ran)->error) continue;
    const js::XfaScriptResult& outcome = **ran;
    const bool set_itself = std::ranges::any_of(outcome.effects, [&](const ScriptEffect& effect) {
      return effect.kind == XfaEffectKind::SetValue && effect.som == entry.som_path;
    });
    if (!set_itself && outcome.value_text) set_value_from_script(session, entry.som_path, *outcome.value_text);
  }
  return {};
}

std::expected<ScriptChangeCounts, std::string> describe_script_outcome(FormScriptSession&& session) {
  if (session.relayout_deferred) {
    session.layouts_repeated = 0;
    session.relayout_deferred = false;
    if (auto laid_out = relayout_after_scripts(session); !laid_out) return std::unexpected(laid_out.error());
  }
  if (auto flushed = flush_script_changes(session); !flushed) return std::unexpected(flushed.error());
  auto& notices = session.context.effects.notices;
  if (session.scripts_skipped != 0) {
    std::string reason;
    if (session.context.ran_too_long) {
      reason = "one ran too long";
    } else if (session.scripts_run >= kMaxFormScriptRuns) {
      reason = "more than " + std::to_string(kMaxFormScriptRuns) + " scripts ran";
    } else {
      reason = "the scripts took more than " + std::to_string(session.budget_ms / 1000) + " seconds";
    }
    notices.push_back("The form's scripts were stopped: " + reason + "; " + std::to_string(session.scripts_skipped) +
                      " more were skipped");
  }
  if (session.texts_left_out != 0) {
    notices.push_back("The form's scripts produced too much output; " + std::to_string(session.texts_left_out) +
                      " more messages were left out");
  }
  return ScriptChangeCounts{session.values_changed, session.rows_changed, session.objects_changed};
}

}  // namespace quirelet::engine
