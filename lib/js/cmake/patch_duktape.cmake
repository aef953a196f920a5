# Makes the build's own copy of Duktape from the packaged source: the configuration this program
# needs and the loop-iteration and call-depth hooks of its runs. Every replacement must match
# exactly once, so a different Duktape source stops the build instead of running unpatched.
# Inputs: DUKTAPE_DIR (the packaged sources), OUT_DIR (where the copy goes).

function(replace_once text_var what with file)
  string(FIND "${${text_var}}" "${what}" first)
  if(first EQUAL -1)
    message(FATAL_ERROR "${file}: the expected text is missing, the Duktape source differs: ${what}")
  endif()
  string(LENGTH "${what}" what_length)
  math(EXPR after "${first} + ${what_length}")
  string(SUBSTRING "${${text_var}}" ${after} -1 rest)
  string(FIND "${rest}" "${what}" second)
  if(NOT second EQUAL -1)
    message(FATAL_ERROR "${file}: the text to replace occurs more than once: ${what}")
  endif()
  string(REPLACE "${what}" "${with}" result "${${text_var}}")
  set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

file(READ "${DUKTAPE_DIR}/duktape.h" header)
replace_once(header "#define DUK_VERSION                       20700L" "#define DUK_VERSION                       20700L" duktape.h)

file(READ "${DUKTAPE_DIR}/duk_config.h" config)
# Errors unwind as C++ exceptions, so destructors of our natives run.
replace_once(config "#undef DUK_USE_CPP_EXCEPTIONS\n" "#define DUK_USE_CPP_EXCEPTIONS\n" duk_config.h)
# A proper tail call would reuse its frame: `return f(n + 1)` would escape the call-depth limit.
replace_once(config "#define DUK_USE_TAILCALL\n" "#undef DUK_USE_TAILCALL\n" duk_config.h)
replace_once(config "#undef DUK_USE_INTERRUPT_COUNTER\n" "#define DUK_USE_INTERRUPT_COUNTER\n" duk_config.h)
replace_once(config "#undef DUK_USE_EXEC_TIMEOUT_CHECK\n"
  "#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) quirelet_js_should_stop(udata)
extern \"C\" int quirelet_js_should_stop(void* udata);
extern \"C\" int quirelet_js_count_loop(void* udata);
extern \"C\" int quirelet_js_call_allowed(void* udata, unsigned long depth);
" duk_config.h)

file(READ "${DUKTAPE_DIR}/duktape.c" source)
# Every loop iteration ends in a backward jump: count it, and interrupt at once past the limit.
# A three-part for loop jumps back twice per iteration (body to update, update to condition); the
# second jump is marked by a NOP in front of it and not counted.
replace_once(source
  "			expr_c_empty = 0;
			duk__emit_jump(comp_ctx, pc_l1);"
  "			expr_c_empty = 0;
			duk__emit_op_only(comp_ctx, DUK_OP_NOP);
			duk__emit_jump(comp_ctx, pc_l1);"
  duktape.c)
replace_once(source
  "curr_pc += (duk_int_fast_t) DUK_DEC_ABC(ins) - (duk_int_fast_t) DUK_BC_JUMP_BIAS;"
  "if ((duk_int_fast_t) DUK_DEC_ABC(ins) < (duk_int_fast_t) DUK_BC_JUMP_BIAS &&
			    DUK_DEC_OP(curr_pc[-2]) != DUK_OP_NOP &&
			    quirelet_js_count_loop(thr->heap->heap_udata)) {
				thr->interrupt_counter = 0;
			}
			curr_pc += (duk_int_fast_t) DUK_DEC_ABC(ins) - (duk_int_fast_t) DUK_BC_JUMP_BIAS;"
  duktape.c)
# The call depth each run allows, instead of the one compiled in.
replace_once(source
  "if (DUK_LIKELY(thr->callstack_top < DUK_USE_CALLSTACK_LIMIT)) {"
  "if (DUK_LIKELY(thr->callstack_top < DUK_USE_CALLSTACK_LIMIT &&
	                quirelet_js_call_allowed(thr->heap->heap_udata, (unsigned long) thr->callstack_top))) {"
  duktape.c)

file(MAKE_DIRECTORY "${OUT_DIR}")
file(WRITE "${OUT_DIR}/duktape.h.new" "${header}")
file(WRITE "${OUT_DIR}/duk_config.h.new" "${config}")
file(WRITE "${OUT_DIR}/duktape.cpp.new" "${source}")
foreach(name duktape.h duk_config.h duktape.cpp)
  file(COPY_FILE "${OUT_DIR}/${name}.new" "${OUT_DIR}/${name}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT_DIR}/${name}.new")
endforeach()
