# smoke inputs: 5000
quirelet_fuzz_target(xfa_javascript LINKS quirelet_js quirelet_xfa)
