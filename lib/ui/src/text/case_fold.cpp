#include "quirelet/ui/text/case_fold.hpp"

#include "../control/text_case.hpp"

namespace quirelet::ui {

std::string lower_case(std::string_view text) {
  return control::lower_case(text);
}

}  // namespace quirelet::ui
