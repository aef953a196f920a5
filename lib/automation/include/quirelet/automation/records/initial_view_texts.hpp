#pragma once
// The names reports write for how a document opens (its navigation panel, page layout and
// magnification) and for the kind of a form field, capitals included. The values are the
// document's and the inspection's own; these classes only give the reports' names of them.
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/organize/initial_view.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::automation {

struct NavigationPanel {
  [[nodiscard]] static std::string_view name(organize::InitialPageMode mode);
};

struct PageLayout {
  [[nodiscard]] static std::string_view name(organize::InitialPageLayout layout);
};

struct Magnification {
  // "FitPage", or "Percent(150.0)" with the shortest decimal that reads back as the same value.
  [[nodiscard]] static std::string name(const organize::InitialMagnification& magnification);
};

struct InspectedFieldKind {
  // "Unknown" for a field whose kind the inspection could not tell.
  [[nodiscard]] static std::string_view name(const std::optional<render::FieldKind>& kind);
};

}  // namespace quirelet::automation
