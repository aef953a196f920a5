// One-line push-button scripts held as the plain action they stand for.
#include <string>

#include "quirelet/base/utf.hpp"
#include "quirelet/forms/af_script.hpp"
#include "quirelet/forms/button_action.hpp"
#include "quirelet/forms/text_rules.hpp"

namespace quirelet::forms {

namespace {

std::optional<std::string> first_text(const std::optional<ScriptArgList>& args) {
  if (!args || args->empty()) return std::nullopt;
  return script_arg_text(args->front());
}

std::vector<std::string> reset_names(const ScriptArgList& args) {
  if (args.empty()) return {};
  const auto& first = args.front().value;
  if (const auto* list = std::get_if<ScriptArgList>(&first)) return script_arg_texts(*list);
  if (const auto* text = std::get_if<std::string>(&first)) return {*text};
  return {};
}

}  // namespace

ActivationAction recognise_script_action(std::string_view script) {
  const std::string t(detail::trim_white_space(script));
  if (t.starts_with("this.print(") || t.starts_with("print(") || t.find(";this.print(") != std::string::npos ||
      t.find("; this.print(") != std::string::npos)
    return NamedAction{"Print"};
  auto reset = find_af_call(t, "this.resetForm");
  if (!reset) reset = find_af_call(t, "resetForm");
  if (reset) return ResetFormAction{reset_names(*reset), false};
  if (auto message = first_text(find_af_call(t, "app.alert"))) return AlertAction{std::move(*message)};
  if (auto uri = first_text(find_af_call(t, "app.launchURL"))) return UriAction{std::move(*uri)};
  std::string s;
  base::for_each_code_point(t, [&](char32_t c) {
    if (!detail::is_unicode_white_space(c)) base::append_utf8(s, c);
  });
  while (!s.empty() && s.back() == ';') s.pop_back();
  if (s == "event.target.buttonImportIcon()") return ImportIconAction{};
  if (s == "pageNum++" || s == "this.pageNum++") return NamedAction{"NextPage"};
  if (s == "pageNum--" || s == "this.pageNum--") return NamedAction{"PrevPage"};
  if (s == "this.pageNum=0") return NamedAction{"FirstPage"};
  return JavaScriptAction{t};
}

}  // namespace quirelet::forms
