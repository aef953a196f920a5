# smoke inputs: 3000
quirelet_fuzz_target(text_layout_pages LINKS quirelet_render)
