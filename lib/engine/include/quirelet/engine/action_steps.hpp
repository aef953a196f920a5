#pragma once
// The action wizard's steps: the twelve kinds, the five built-in actions, and running one step
// on a document open in an engine.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

enum class ActionStepKind : std::uint8_t {
  RecognizeText,
  ReduceFileSize,
  RemoveHiddenInformation,
  Sanitize,
  FlattenComments,
  FlattenFields,
  AddWatermark,
  AddFooter,
  AddHeader,
  SetTitle,
  DetectFormFields,
  RunJavascript,
};
inline constexpr std::size_t kActionStepKindCount = 12;

struct ActionStep {
  ActionStepKind kind = ActionStepKind::RecognizeText;
  std::string text;  // only for the kinds that take one
  friend bool operator==(const ActionStep&, const ActionStep&) = default;
};

// The step an identifier names, matched exactly; the text is kept only for the kinds that take
// one. The settings and the wizard read their steps through it.
[[nodiscard]] std::optional<ActionStep> action_step_from_id(std::string_view id, std::string text);

// One step of each kind with no text, in the order a new action offers them: the header step
// before the footer step, unlike the kinds' numbers.
[[nodiscard]] std::vector<ActionStep> default_action_steps();

// "recognize_text", ...
[[nodiscard]] std::string_view action_step_id(ActionStepKind kind) noexcept;
// "Recognize text", ...; also the log label of the edit steps.
[[nodiscard]] std::string_view action_step_label(ActionStepKind kind) noexcept;
[[nodiscard]] bool action_step_takes_text(ActionStepKind kind) noexcept;

struct ActionPreset {
  std::string name;
  std::string description;
  std::vector<ActionStep> steps;
  bool built_in = false;
  friend bool operator==(const ActionPreset&, const ActionPreset&) = default;
};

[[nodiscard]] std::vector<ActionPreset> builtin_action_presets();

// Runs one step and appends at most one line to `log`. A new id is returned only after
// ReduceFileSize, which replaces the document by the optimised one; later steps use that id.
[[nodiscard]] std::expected<std::optional<std::uint64_t>, EngineError> run_action_step(Engine& engine, std::uint64_t id,
                                                                                       const ActionStep& step,
                                                                                       std::vector<std::string>& log);

}  // namespace quirelet::engine
