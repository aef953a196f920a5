#pragma once
// Laying a dynamic XFA form out into pages of placed items.
#include <expected>

#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/error.hpp"
#include "quirelet/xfa/layout_items.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {

// Lays the template (overrides already applied) out over the data node of its datasets, if
// any. On an error the pages made so far are discarded. The layout run is also called
// lay_out_template; the form layout entry named it layout_template_pages first, and the re-layout
// after scripts shares that name.
[[nodiscard]] std::expected<LaidOutForm, XfaError> layout_template_pages(const XfaTemplate& xfa_template,
                                                                         const XfaDataNode* data);

}  // namespace quirelet::xfa
