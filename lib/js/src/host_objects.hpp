#pragma once
// The builders of the host objects that scripts see.
#include <string_view>

#include "duktape.h"

namespace quirelet::js::detail {

// Pushes a new field object bound to the full name.
void make_field_object(duk_context* ctx, std::string_view name);
// Pushes the colour object with its twelve colour arrays.
void make_color_object(duk_context* ctx);
// Installs the document functions and properties, `app`, `util`, `console`, `display`, `color`
// on the global object (the event object comes separately).
void install_document_api(duk_context* ctx);
// Pushes a new `util` object with printf, printd and printx.
void push_util_object(duk_context* ctx);
// Installs the AF helpers of Acrobat forms, bound to the forms library's own formatting.
void install_af_functions(duk_context* ctx);

// The full name bound to the running native.
[[nodiscard]] std::string bound_name(duk_context* ctx);
// Pushes a native function bound to the name (anonymous unless `function_name` is given).
void push_bound_function(duk_context* ctx, duk_c_function function, duk_int_t length, std::string_view name,
                         const char* function_name);

}  // namespace quirelet::js::detail
