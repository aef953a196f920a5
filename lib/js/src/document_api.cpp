// The document as scripts see it: functions and properties of the global object, and the
// objects app, console, display and color beside it.
#include <string>

#include "host_access.hpp"
#include "host_objects.hpp"

namespace quirelet::js::detail {
namespace {

duk_ret_t nothing(duk_context*) {
  return 0;
}

duk_ret_t get_field(duk_context* ctx) {
  const std::string name = js_value_to_text(ctx, 0);
  std::optional<std::string> found;
  {
    const StateBorrow borrow(ctx, false);
    for (const ScriptField& field : borrow.state().fields)
      if (field.name == name) found = field.name;
    if (!found) {
      // A group's name gives its first terminal field.
      for (const ScriptField& field : borrow.state().fields)
        if (field.name.size() > name.size() && field.name.starts_with(name) && field.name[name.size()] == '.') {
          found = field.name;
          break;
        }
    }
  }
  if (!found) {
    duk_push_null(ctx);
    return 1;
  }
  make_field_object(ctx, *found);
  return 1;
}

duk_ret_t get_nth_field_name(duk_context* ctx) {
  const std::uint64_t index = index_argument(ctx, 0);
  std::optional<std::string> name;
  {
    const StateBorrow borrow(ctx, false);
    if (index < borrow.state().fields.size()) name = borrow.state().fields[index].name;
  }
  if (name)
    push_text(ctx, *name);
  else
    duk_push_null(ctx);
  return 1;
}

duk_ret_t reset_form(duk_context* ctx) {
  std::vector<std::string> names = js_value_to_text_list(ctx, 0);
  std::size_t bytes = 0;
  for (const std::string& name : names) bytes += name.size() + sizeof(std::string);
  charge_output_or_throw(ctx, bytes);
  const StateBorrow borrow(ctx, true);
  borrow.state().requests.emplace_back(ResetFormRequest{std::move(names)});
  return 0;
}

duk_ret_t print(duk_context* ctx) {
  charge_output_or_throw(ctx, 0);
  const StateBorrow borrow(ctx, true);
  borrow.state().requests.emplace_back(PrintRequest{});
  return 0;
}

duk_ret_t submit_form(duk_context* ctx) {
  std::string url;
  if (duk_get_top(ctx) > 0 && duk_is_object(ctx, 0) && !duk_is_array(ctx, 0)) {
    duk_get_prop_string(ctx, 0, "cURL");
    url = js_value_to_text(ctx, -1);
    duk_pop(ctx);
  } else {
    url = js_value_to_text(ctx, 0);
  }
  charge_output_or_throw(ctx, url.size());
  const StateBorrow borrow(ctx, true);
  borrow.state().requests.emplace_back(SubmitFormRequest{std::move(url)});
  return 0;
}

duk_ret_t get_num_fields(duk_context* ctx) {
  const StateBorrow borrow(ctx, false);
  duk_push_number(ctx, static_cast<double>(borrow.state().fields.size()));
  return 1;
}

duk_ret_t get_page_num(duk_context* ctx) {
  const StateBorrow borrow(ctx, false);
  duk_push_number(ctx, static_cast<double>(borrow.state().current_page));
  return 1;
}

duk_ret_t set_page_num(duk_context* ctx) {
  std::uint64_t page = index_argument(ctx, 0);
  charge_output_or_throw(ctx, 0);
  const StateBorrow borrow(ctx, true);
  ScriptHostState& state = borrow.state();
  const std::uint64_t last = state.page_count == 0 ? 0 : state.page_count - 1;
  if (page > last) page = last;
  state.current_page = page;
  state.requests.emplace_back(GoToPageRequest{page});
  return 0;
}

duk_ret_t alert(duk_context* ctx) {
  std::string text = message_arg_to_text(ctx, 0, "cMsg");
  charge_output_or_throw(ctx, text.size());
  const StateBorrow borrow(ctx, true);
  borrow.state().alerts.push_back(std::move(text));
  duk_push_int(ctx, 1);
  return 1;
}

duk_ret_t beep(duk_context* ctx) {
  charge_output_or_throw(ctx, 0);
  const StateBorrow borrow(ctx, true);
  borrow.state().requests.emplace_back(BeepRequest{});
  return 0;
}

duk_ret_t response(duk_context* ctx) {
  duk_push_null(ctx);
  return 1;
}

duk_ret_t launch_url(duk_context* ctx) {
  std::string url = message_arg_to_text(ctx, 0, "cURL");
  charge_output_or_throw(ctx, url.size());
  const StateBorrow borrow(ctx, true);
  borrow.state().requests.emplace_back(LaunchUrlRequest{std::move(url)});
  return 0;
}

duk_ret_t set_time_out(duk_context* ctx) {
  duk_push_object(ctx);
  return 1;
}

duk_ret_t println(duk_context* ctx) {
  std::string line = js_value_to_text(ctx, 0);
  charge_output_or_throw(ctx, line.size());
  const StateBorrow borrow(ctx, true);
  borrow.state().console_lines.push_back(std::move(line));
  return 0;
}

duk_ret_t clear_console(duk_context* ctx) {
  const StateBorrow borrow(ctx, true);
  borrow.state().console_lines.clear();
  return 0;
}

constexpr duk_uint_t kWC = DUK_DEFPROP_W | DUK_DEFPROP_C;

// Defines the value on top of the stack as property `name` of the object at `object`.
void define_value(duk_context* ctx, duk_idx_t object, const char* name, duk_uint_t attributes) {
  object = duk_normalize_index(ctx, object);
  duk_push_string(ctx, name);
  duk_swap_top(ctx, -2);
  duk_def_prop(ctx, object,
               DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                   DUK_DEFPROP_HAVE_CONFIGURABLE | attributes);
}

void define_accessor(duk_context* ctx, duk_idx_t object, const char* name, duk_c_function getter,
                     duk_c_function setter) {
  object = duk_normalize_index(ctx, object);
  duk_push_string(ctx, name);
  duk_push_c_function(ctx, getter, DUK_VARARGS);
  duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE;
  if (setter != nullptr) {
    duk_push_c_function(ctx, setter, DUK_VARARGS);
    flags |= DUK_DEFPROP_HAVE_SETTER;
  }
  duk_def_prop(ctx, object, flags);
}

void push_app(duk_context* ctx) {
  duk_push_object(ctx);
  define_function(ctx, -1, "alert", alert, 1, kWC);
  define_function(ctx, -1, "beep", beep, 0, kWC);
  define_function(ctx, -1, "response", response, 1, kWC);
  define_function(ctx, -1, "launchURL", launch_url, 2, kWC);
  define_function(ctx, -1, "setTimeOut", set_time_out, 2, kWC);
  define_function(ctx, -1, "setInterval", set_time_out, 2, kWC);
  define_function(ctx, -1, "clearTimeOut", nothing, 1, kWC);
  define_function(ctx, -1, "clearInterval", nothing, 1, kWC);
  duk_push_string(ctx, "Exchange-Pro");
  define_value(ctx, -2, "viewerType", 0);
  duk_push_string(ctx, "Full");
  define_value(ctx, -2, "viewerVariation", 0);
  duk_push_int(ctx, 24);
  define_value(ctx, -2, "viewerVersion", 0);
  duk_push_int(ctx, 24);
  define_value(ctx, -2, "formsVersion", 0);
  duk_push_string(ctx, "WIN");
  define_value(ctx, -2, "platform", 0);
  duk_push_string(ctx, "ENU");
  define_value(ctx, -2, "language", 0);
}

void push_console(duk_context* ctx) {
  duk_push_object(ctx);
  define_function(ctx, -1, "println", println, 1, kWC);
  define_function(ctx, -1, "show", nothing, 0, kWC);
  define_function(ctx, -1, "hide", nothing, 0, kWC);
  define_function(ctx, -1, "clear", clear_console, 0, kWC);
}

void push_display(duk_context* ctx) {
  duk_push_object(ctx);
  static constexpr const char* kNames[] = {"visible", "hidden", "noPrint", "noView"};
  for (int i = 0; i < 4; ++i) {
    duk_push_int(ctx, i);
    define_value(ctx, -2, kNames[i], 0);
  }
}

void push_info(duk_context* ctx) {
  std::vector<std::pair<std::string, std::string>> entries;
  {
    const StateBorrow borrow(ctx, false);
    entries = borrow.state().info;
  }
  duk_push_object(ctx);
  for (const auto& [key, value] : entries) {
    push_text(ctx, key);
    push_text(ctx, value);
    duk_def_prop(
        ctx, -3,
        DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE);
  }
}

}  // namespace

void make_color_object(duk_context* ctx) {
  struct Color {
    const char* name;
    const char* space;
    int count;
    double components[4];
  };
  static constexpr Color kColors[] = {
      {"transparent", "T", 0, {}},
      {"black", "G", 1, {0}},
      {"white", "G", 1, {1}},
      {"red", "RGB", 3, {1, 0, 0}},
      {"green", "RGB", 3, {0, 1, 0}},
      {"blue", "RGB", 3, {0, 0, 1}},
      {"cyan", "CMYK", 4, {1, 0, 0, 0}},
      {"magenta", "CMYK", 4, {0, 1, 0, 0}},
      {"yellow", "CMYK", 4, {0, 0, 1, 0}},
      {"dkGray", "G", 1, {0.25}},
      {"gray", "G", 1, {0.5}},
      {"ltGray", "G", 1, {0.75}},
  };
  duk_push_object(ctx);
  for (const Color& color : kColors) {
    duk_push_array(ctx);
    duk_push_string(ctx, color.space);
    duk_put_prop_index(ctx, -2, 0);
    for (int i = 0; i < color.count; ++i) {
      duk_push_number(ctx, color.components[i]);
      duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i + 1));
    }
    define_value(ctx, -2, color.name, DUK_DEFPROP_W | DUK_DEFPROP_E | DUK_DEFPROP_C);
  }
}

void install_document_api(duk_context* ctx) {
  duk_push_global_object(ctx);
  const duk_idx_t global = duk_get_top_index(ctx);
  define_function(ctx, global, "getField", get_field, 1, kWC);
  define_function(ctx, global, "getNthFieldName", get_nth_field_name, 1, kWC);
  define_function(ctx, global, "resetForm", reset_form, 1, kWC);
  define_function(ctx, global, "print", print, 1, kWC);
  define_function(ctx, global, "submitForm", submit_form, 1, kWC);
  define_function(ctx, global, "mailDoc", nothing, 1, kWC);
  define_function(ctx, global, "calculateNow", nothing, 0, kWC);
  define_function(ctx, global, "syncAnnotScan", nothing, 0, kWC);
  define_function(ctx, global, "dirty", nothing, 0, kWC);
  define_accessor(ctx, global, "numFields", get_num_fields, nullptr);
  define_accessor(ctx, global, "pageNum", get_page_num, set_page_num);
  std::uint64_t page_count = 0;
  std::string file_name;
  {
    const StateBorrow borrow(ctx, false);
    page_count = borrow.state().page_count;
    file_name = borrow.state().document_file_name;
  }
  duk_push_number(ctx, static_cast<double>(page_count));
  define_value(ctx, global, "numPages", DUK_DEFPROP_C);
  push_text(ctx, file_name);
  define_value(ctx, global, "documentFileName", DUK_DEFPROP_C);
  push_info(ctx);
  define_value(ctx, global, "info", DUK_DEFPROP_C);
  push_app(ctx);
  define_value(ctx, global, "app", DUK_DEFPROP_C);
  push_util_object(ctx);
  define_value(ctx, global, "util", DUK_DEFPROP_C);
  push_console(ctx);
  define_value(ctx, global, "console", DUK_DEFPROP_C);
  push_display(ctx);
  define_value(ctx, global, "display", DUK_DEFPROP_C);
  make_color_object(ctx);
  define_value(ctx, global, "color", DUK_DEFPROP_C);
  duk_pop(ctx);
}

}  // namespace quirelet::js::detail
