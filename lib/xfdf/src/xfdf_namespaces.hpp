#pragma once
#include <string_view>

namespace quirelet::xfdf {

// The namespace of XFDF documents and the one other programs use for the original field name of
// an XML field-data element.
inline constexpr std::string_view kXfdfNamespace = "http://ns.adobe.com/xfdf/";
inline constexpr std::string_view kXfdfTransitionNamespace = "http://ns.adobe.com/xfdf-transition/";

}  // namespace quirelet::xfdf
