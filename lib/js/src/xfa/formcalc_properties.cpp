// The property vocabulary FormCalc reads and assigns on nodes, the fixed objects and instance
// managers; and the names a bare identifier stands for.
#include <algorithm>
#include <array>

#include "../formcalc/whole_count.hpp"
#include "quirelet/js/formcalc.hpp"

namespace quirelet::js {
namespace {

using Unexpected = std::unexpected<std::string>;

// Stands for something recognised but not modelled. Reading a property of it gives another opaque
// value and assigning to it does nothing, so a script touching such names carries on instead of
// failing.
FormCalcValue opaque() {
  return FormCalcValue::of_kind(FormCalcValueKind::Opaque);
}
FormCalcValue number(double n) {
  return FormCalcValue::of_number(n);
}

// The synthetic root has an empty SOM expression, so error texts need a readable name for it.
std::string node_label(const XfaHostNode& node) {
  return node.som.empty() ? "the form" : node.som;
}

// Node 1 is the template root, built directly after the synthetic root at 0. When it is absent or
// removed, the synthetic root stands in.
FormCalcValue record_node(const XfaScriptHost& host) {
  return FormCalcValue::of_node(host.nodes.size() >= 2 && !host.nodes[1].removed ? 1 : 0);
}

// The index must already be known to be live, as it is used unchecked. Names are matched with
// their case. No result means the name is not a property and the caller should look for children;
// a property therefore hides a child of the same name.
std::optional<FormCalcValue> node_property(const XfaScriptHost& host, XfaNodeIndex index, std::string_view name) {
  const XfaHostNode& node = host.nodes[index];
  if (name == "name") return FormCalcValue::of_text(node.name);
  if (name == "value" || name == "rawValue" || name == "formattedValue") return node_plain_value(host, index);
  if (name == "isNull") return number(node.value.empty() ? 1 : 0);
  if (name == "index" || name == "instanceIndex") return number(static_cast<double>(node.instance_index));
  if (name == "nodes") return live_node_values(host, node.children);
  if (name == "all") {
    // The root has no siblings to collect, so it answers with itself. Any other node gets its
    // parent's live children of the same name, itself included.
    if (!node.parent) return FormCalcValue::of_node(index);
    const auto same = children_named(host.nodes, *node.parent, node.name);
    return live_node_values(host, same);
  }
  if (name == "parent") return node.parent ? FormCalcValue::of_node(*node.parent) : FormCalcValue::null();
  if (name == "access") return FormCalcValue::of_text(node.access);
  if (name == "presence") return FormCalcValue::of_text(node.presence);
  if (name == "somExpression") return FormCalcValue::of_text(node.som);
  if (name == "className") return FormCalcValue::of_text(std::string(xfa_class_name(node.node_class)));
  if (name == "mandatory") return FormCalcValue::of_text("disabled");
  // A manager holds the parent and the instance name rather than a list of nodes, so its count is
  // worked out afresh at each read and follows instances added or removed meanwhile.
  if (name == "instanceManager")
    return node.parent ? FormCalcValue::instance_manager(node.name, *node.parent) : FormCalcValue::null();
  // On a subform, "_row" means the manager of its direct children named "row". With no live child
  // of that name the result is null.
  if (name.starts_with('_')) {
    const std::string child(name.substr(1));
    if (children_named(host.nodes, index, child).empty()) return FormCalcValue::null();
    return FormCalcValue::instance_manager(child, index);
  }
  // Checked after the modelled names, so listing a name here makes it opaque instead of letting it
  // fall through to the child lookup.
  if (std::find(kUnmodelledProperties.begin(), kUnmodelledProperties.end(), name) != kUnmodelledProperties.end())
    return opaque();
  return std::nullopt;
}

// Here manager.node is the parent and manager.text the instance name. The caller passes the
// property name already in lower case.
FormCalcValue instance_manager_property(const XfaScriptHost& host, const FormCalcValue& manager,
                                        std::string_view lower) {
  const auto instances = children_named(host.nodes, manager.node, manager.text);
  if (lower == "count") return number(static_cast<double>(instances.size()));
  // The limits are read from the first live instance; clones copy them from their source, so
  // instances made in the run agree with it.
  if (lower == "min") return number(instances.empty() ? 0 : static_cast<double>(host.nodes[instances[0]].min_occur));
  if (lower == "max") {
    // -1 means there is no upper bound, and is also the answer when no instance is left to ask.
    if (instances.empty() || !host.nodes[instances[0]].max_occur) return number(-1);
    return number(static_cast<double>(*host.nodes[instances[0]].max_occur));
  }
  if (lower == "classname") return FormCalcValue::of_text("instanceManager");
  return opaque();
}

// The identity answers are constants that do not depend on the machine. Title and page numbers
// come from the page information given when the host was built.
FormCalcValue host_property(const XfaScriptHost& host, std::string_view lower) {
  if (lower == "name") return FormCalcValue::of_text("Acrobat");
  if (lower == "apptype") return FormCalcValue::of_text("Exchange-Pro");
  if (lower == "version") return FormCalcValue::of_text("11");
  if (lower == "language") return FormCalcValue::of_text("en");
  if (lower == "platform") return FormCalcValue::of_text("WIN");
  if (lower == "variation") return FormCalcValue::of_text("Full");
  if (lower == "title") return FormCalcValue::of_text(host.title);
  if (lower == "numpages") return number(static_cast<double>(host.page_count));
  if (lower == "currentpage") return number(static_cast<double>(host.current_page));
  if (lower == "validationsenabled" || lower == "calculationsenabled") return number(1);
  return opaque();
}

FormCalcValue event_property(const FormCalcContext& context, std::string_view lower) {
  if (lower == "name") return FormCalcValue::of_text(context.event.event_name);
  // Both names give the same text; the event context holds no separate full text.
  if (lower == "newtext" || lower == "fulltext") return FormCalcValue::of_text(context.event.new_text);
  if (lower == "prevtext") return FormCalcValue::of_text(context.event.previous_text);
  if (lower == "change") return FormCalcValue::of_text("");
  if (lower == "target") return FormCalcValue::of_node(context.host.current_node);
  constexpr std::string_view kZeros[] = {"shift",    "selstart", "selend",    "keydown",
                                         "modifier", "reenter",  "commitkey", "cancelaction"};
  // These flags and positions read as 0, so a script that tests them gets a number rather than an
  // opaque value.
  if (std::find(std::begin(kZeros), std::end(kZeros), lower) != std::end(kZeros)) return number(0);
  return opaque();
}

FormCalcValue xfa_property(const XfaScriptHost& host, std::string_view lower) {
  // The run has a single node tree, so form and data names all lead to its synthetic root.
  if (lower == "form" || lower == "data" || lower == "datasets") return FormCalcValue::of_node(0);
  if (lower == "record") return record_node(host);
  if (lower == "host") return FormCalcValue::of_kind(FormCalcValueKind::Host);
  if (lower == "event") return FormCalcValue::of_kind(FormCalcValueKind::Event);
  if (lower == "layout") return FormCalcValue::of_kind(FormCalcValueKind::Layout);
  return opaque();
}

// A value that whole_count cannot turn into a count is ignored and the instances stay as they are.
// An accepted count is still subject to the limits in set_instance_count.
void assign_instance_count(XfaScriptHost& host, const FormCalcContext& context, XfaNodeIndex parent,
                           std::string_view name, const FormCalcValue& value) {
  if (const auto count = detail::whole_count(formcalc_to_number(context, value)))
    set_instance_count(host, parent, name, *count);
}

// Built-in names are tried before children, as in reading. An error here means the assignment had
// no possible target; several refused assignments are instead passed over without one.
FormCalcResult<void> set_node_property(FormCalcContext& context, XfaNodeIndex index, std::string_view name,
                                       const FormCalcValue& value) {
  XfaScriptHost& host = context.host;
  // Assigning to a removed node succeeds and does nothing, so a script holding a node it has just
  // removed keeps running.
  if (!is_live_node(host, index)) return {};
  if (name == "value" || name == "rawValue" || name == "formattedValue") {
    // The node is live at this point, so a refusal can only come from its class, which is what the
    // error says.
    if (!set_field_value(host, index, formcalc_to_text(context, value)))
      return Unexpected(node_label(host.nodes[index]) + " is not a field");
    return {};
  }
  if (name == "presence" || name == "access") {
    (void)set_presence_or_access(host, index, name, formcalc_to_text(context, value));
    // The outcome of the call is dropped on purpose: an unknown presence or access word changes
    // nothing and does not stop the script.
    return {};
  }
  // Assigning 3 to "_row" sets the number of "row" instances to 3. When there is no such child the
  // assignment is ignored.
  if (name.starts_with('_')) {
    const std::string child(name.substr(1));
    if (!children_named(host.nodes, index, child).empty()) assign_instance_count(host, context, index, child, value);
    return {};
  }
  const auto children = som_children_named(host.nodes, index, name);
  if (children.empty())
    return Unexpected(node_label(host.nodes[index]) + " has no " + std::string(name) + " to assign to");
  // A child name stands for the child's rawValue, so assigning to Total on a subform fills the
  // field Total below it. When several children match, each is assigned in turn; the first failure
  // ends the loop and those already done keep their new value.
  for (const XfaNodeIndex child : children)
    if (auto done = set_node_property(context, child, "rawValue", value); !done) return done;
  return {};
}

}  // namespace

// Each kind of target has its own vocabulary. Null, numbers and text give errors, while a removed
// node gives null.
FormCalcResult<FormCalcValue> formcalc_get_property(FormCalcContext& context, const FormCalcValue& target,
                                                    std::string_view name) {
  const XfaScriptHost& host = context.host;
  switch (target.kind) {
    case FormCalcValueKind::Null: return Unexpected("no object to take " + std::string(name) + " from");
    case FormCalcValueKind::Number:
    case FormCalcValueKind::Text:
      return Unexpected(formcalc_to_text(context, target) + " has no property " + std::string(name));
    case FormCalcValueKind::Node: {
      if (!is_live_node(host, target.node)) return FormCalcValue::null();
      // The property test comes first; the child search runs only when the name is no built-in
      // property.
      if (auto property = node_property(host, target.node, name)) return std::move(*property);
      return node_result(som_children_named(host.nodes, target.node, name));
    }
    // The property is taken from each element and the answers are gathered into one flat list.
    // Nulls are skipped and push_unique_value, with the seen flags, handles repeats. If one of
    // three elements gives null and the others give different nodes, the result is a list of two.
    case FormCalcValueKind::List: {
      std::vector<FormCalcValue> collected;
      std::vector<bool> seen;
      for (const FormCalcValue& element : target.list) {
        auto value = formcalc_get_property(context, element, name);
        // One failing element fails the whole read, and what was gathered so far is discarded.
        if (!value) return value;
        if (value->kind == FormCalcValueKind::Null) continue;
        if (value->kind == FormCalcValueKind::List) {
          for (FormCalcValue& inner : value->list)
            if (auto pushed = push_unique_value(context, collected, seen, std::move(inner)); !pushed)
              return Unexpected(std::move(pushed.error()));
        } else if (auto pushed = push_unique_value(context, collected, seen, std::move(*value)); !pushed) {
          return Unexpected(std::move(pushed.error()));
        }
      }
      // The result takes its simplest shape: null for nothing, the bare value for one, a list only
      // for two or more.
      if (collected.empty()) return FormCalcValue::null();
      if (collected.size() == 1) return std::move(collected.front());
      return FormCalcValue::of_list(std::move(collected));
    }
    // Names on the fixed objects and on instance managers are compared without regard to ASCII
    // case, unlike node properties. The lowered string is a temporary that lives until the call
    // has returned, and the result is returned by value.
    case FormCalcValueKind::Host: return host_property(host, ascii_lower(name));
    case FormCalcValueKind::Event: return event_property(context, ascii_lower(name));
    case FormCalcValueKind::Xfa: return xfa_property(host, ascii_lower(name));
    case FormCalcValueKind::InstanceManager: return instance_manager_property(host, target, ascii_lower(name));
    case FormCalcValueKind::Layout:
    case FormCalcValueKind::Opaque: return opaque();
  }
  return opaque();
}

// Mirrors reading, but is more lenient: targets that cannot be assigned to, such as null or a
// number, are ignored without an error.
FormCalcResult<void> formcalc_set_property(FormCalcContext& context, const FormCalcValue& target, std::string_view name,
                                           const FormCalcValue& value) {
  switch (target.kind) {
    case FormCalcValueKind::Node: return set_node_property(context, target.node, name, value);
    case FormCalcValueKind::List:
      // The first element to fail stops the loop; elements before it stay assigned.
      for (const FormCalcValue& element : target.list)
        if (auto done = formcalc_set_property(context, element, name, value); !done) return done;
      return {};
    case FormCalcValueKind::InstanceManager:
      // The count is the one property of a manager that can be assigned. Other names are accepted
      // and ignored.
      if (ascii_lower(name) == "count") assign_instance_count(context.host, context, target.node, target.text, value);
      return {};
    default: return {};
  }
}

// Lookup runs from the script's own variables to the fixed names, then instance managers, then
// nodes, so a variable can hide a fixed name or a field. Fixed names ignore ASCII case, while the
// node search uses the name as written.
FormCalcResult<FormCalcValue> resolve_identifier(FormCalcContext& context, const std::string& name) {
  if (auto variable = lookup_variable(context.scopes, name)) return std::move(*variable);
  XfaScriptHost& host = context.host;
  const std::string lower = ascii_lower(name);
  if (lower == "$" || lower == "this") return FormCalcValue::of_node(host.current_node);
  if (lower == "xfa" || lower == "$xfa" || lower == "$template") return FormCalcValue::of_kind(FormCalcValueKind::Xfa);
  if (lower == "$host") return FormCalcValue::of_kind(FormCalcValueKind::Host);
  if (lower == "$form" || lower == "$data" || lower == "$dataset" || lower == "$datasets")
    return FormCalcValue::of_node(0);
  if (lower == "$event") return FormCalcValue::of_kind(FormCalcValueKind::Event);
  if (lower == "$layout") return FormCalcValue::of_kind(FormCalcValueKind::Layout);
  if (lower == "$record") return record_node(host);
  if (name.starts_with('_')) {
    const std::string rest = name.substr(1);
    const auto found = resolve_som(host, host.current_node, rest);
    // The manager needs the parent that holds the instances, so it is taken from the first match.
    // The synthetic root has no parent and can have no manager.
    if (!found.empty() && found.front() < host.nodes.size() && host.nodes[found.front()].parent)
      return FormCalcValue::instance_manager(rest, *host.nodes[found.front()].parent);
    return Unexpected("unknown instance manager _" + rest);
  }
  // resolve_som also searches upwards from the current node, so a script on one field can name a
  // neighbouring field without a path.
  const auto found = resolve_som(host, host.current_node, name);
  if (found.empty()) return Unexpected("unknown name " + name);
  return node_result(found);
}

}  // namespace quirelet::js
