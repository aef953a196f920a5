# smoke inputs: 10000
quirelet_fuzz_target(js_host LINKS quirelet_js)
