#pragma once
// Running one JavaScript script of an XFA form on a worker thread of its own, over the form's
// nodes, waited for with a time limit like the FormCalc worker.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "quirelet/js/formcalc_worker.hpp"

namespace quirelet::js {

// Names that node names never take over as globals.
inline constexpr std::array<std::string_view, 51> protected_global_names{"xfa",
                                                                         "event",
                                                                         "app",
                                                                         "console",
                                                                         "util",
                                                                         "this",
                                                                         "__xfa_this",
                                                                         "__xfa_src",
                                                                         "eval",
                                                                         "arguments",
                                                                         "globalThis",
                                                                         "window",
                                                                         "undefined",
                                                                         "NaN",
                                                                         "Infinity",
                                                                         "Object",
                                                                         "Function",
                                                                         "Array",
                                                                         "Number",
                                                                         "String",
                                                                         "Boolean",
                                                                         "Symbol",
                                                                         "Date",
                                                                         "RegExp",
                                                                         "Error",
                                                                         "TypeError",
                                                                         "RangeError",
                                                                         "SyntaxError",
                                                                         "Math",
                                                                         "JSON",
                                                                         "Map",
                                                                         "Set",
                                                                         "WeakMap",
                                                                         "WeakSet",
                                                                         "Promise",
                                                                         "Proxy",
                                                                         "Reflect",
                                                                         "parseInt",
                                                                         "parseFloat",
                                                                         "isNaN",
                                                                         "isFinite",
                                                                         "encodeURIComponent",
                                                                         "decodeURIComponent",
                                                                         "encodeURI",
                                                                         "decodeURI",
                                                                         "escape",
                                                                         "unescape",
                                                                         "BigInt",
                                                                         "ArrayBuffer",
                                                                         "DataView",
                                                                         "Intl"};

// Never fails as a call: every failure is a result with an error text. The source is checked on
// the calling thread; the run is abandoned when it passes the time limit.
[[nodiscard]] XfaScriptResult run_xfa_javascript_worker(std::string_view source, const XfaEventTexts& event,
                                                        const XfaPageInfo& page, xfa::ScriptNode tree,
                                                        std::uint64_t loop_limit, std::uint64_t recursion_limit,
                                                        std::chrono::nanoseconds time_limit);

// One run in a fresh engine context on the calling thread, bounded only by the loop and
// recursion limits (and by `abandoned`, when given and raised).
[[nodiscard]] XfaScriptResult xfa_script_host(std::string_view source, const XfaEventTexts& event,
                                              const XfaPageInfo& page, xfa::ScriptNode tree, std::uint64_t loop_limit,
                                              std::uint64_t recursion_limit,
                                              std::shared_ptr<std::atomic<bool>> abandoned = nullptr);

// An ASCII identifier that is not one of the reserved words a node name cannot be declared as.
[[nodiscard]] bool is_plain_identifier(std::string_view text) noexcept;

}  // namespace quirelet::js
