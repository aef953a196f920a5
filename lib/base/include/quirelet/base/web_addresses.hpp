#pragma once
// The product's web addresses, one value for every program of the build: the window's help links,
// the command line's usage text and the automation server's description all point to the same
// pages.
#include <string_view>

namespace quirelet::base {

inline constexpr std::string_view kProductPage = "https://vellumor.app";
inline constexpr std::string_view kMakerSite = "https://vellumor.app/developer/";

}  // namespace quirelet::base
