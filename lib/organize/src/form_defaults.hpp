#pragma once
// The form-wide entries that copied fields draw on. A field whose value waits for the reader to
// draw it (/NeedAppearances) needs the form's default resources and look; without them other
// readers show the copy's fields empty.
#include <expected>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/copy.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize::detail {

// Carries into the destination's /AcroForm what the copied root `fields` need of the source's:
// /NeedAppearances when the source sets it, the /DR resources the destination lacks (a name both
// use keeps the destination's), and the default /DA and /Q, which go onto the copied fields
// themselves where the destination's own default differs. Expects the destination's /AcroForm to
// be the indirect form that lists the fields; without one, or without fields, nothing changes.
[[nodiscard]] std::expected<void, OrganizeError> carry_form_defaults(CopyContext& context,
                                                                     cos::CosDocument& destination,
                                                                     const std::vector<cos::ObjectId>& fields);

}  // namespace quirelet::organize::detail
