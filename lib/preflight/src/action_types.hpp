#pragma once
// The action types and annotation subtypes PDF/A forbids, shared by the checks and the repairs.
#include <algorithm>
#include <array>
#include <string_view>

namespace quirelet::preflight::detail {

inline constexpr std::array<std::string_view, 11> kForbiddenActions = {
    "Hide",      "Sound",      "Movie",      "Trans",      "Launch",     "ResetForm",
    "Rendition", "JavaScript", "ImportData", "GoTo3DView", "SetOCGState"};

inline constexpr std::array<std::string_view, 5> kMultimediaSubtypes = {"3D", "Sound", "Movie", "Screen", "RichMedia"};

[[nodiscard]] inline bool is_forbidden_action_type(std::string_view name) {
  return std::ranges::find(kForbiddenActions, name) != kForbiddenActions.end();
}

[[nodiscard]] inline bool is_multimedia_subtype(std::string_view name) {
  return std::ranges::find(kMultimediaSubtypes, name) != kMultimediaSubtypes.end();
}

}  // namespace quirelet::preflight::detail
