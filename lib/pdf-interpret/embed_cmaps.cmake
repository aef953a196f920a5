# Compiles the predefined CMaps of the PDF standard (from poppler-data: Adobe's cmap resources)
# into the library. A host tool built from the library's own CMap parser reads them, applies
# their usecmap chains and writes the compact form into one generated source file.
#
# Included from CMakeLists.txt it defines quirelet_embed_cmaps(<target>).

set(QUIRELET_POPPLER_CMAP_DIR "/usr/share/poppler/cMap" CACHE PATH "Folder of the CMaps of poppler-data")

# The predefined names: the CJK encoding CMaps, the Identity maps and the four UCS2 maps of the
# Adobe character collections.
set(QUIRELET_PREDEFINED_CMAPS
    GB-EUC-H GB-EUC-V GBpc-EUC-H GBpc-EUC-V GBK-EUC-H GBK-EUC-V GBKp-EUC-H GBKp-EUC-V GBK2K-H GBK2K-V
    UniGB-UCS2-H UniGB-UCS2-V UniGB-UTF16-H UniGB-UTF16-V
    B5pc-H B5pc-V HKscs-B5-H HKscs-B5-V ETen-B5-H ETen-B5-V ETenms-B5-H ETenms-B5-V CNS-EUC-H CNS-EUC-V
    UniCNS-UCS2-H UniCNS-UCS2-V UniCNS-UTF16-H UniCNS-UTF16-V
    83pv-RKSJ-H 90ms-RKSJ-H 90ms-RKSJ-V 90msp-RKSJ-H 90msp-RKSJ-V 90pv-RKSJ-H Add-RKSJ-H Add-RKSJ-V
    EUC-H EUC-V Ext-RKSJ-H Ext-RKSJ-V H V UniJIS-UCS2-H UniJIS-UCS2-V UniJIS-UCS2-HW-H UniJIS-UCS2-HW-V
    UniJIS-UTF16-H UniJIS-UTF16-V
    KSC-EUC-H KSC-EUC-V KSCms-UHC-H KSCms-UHC-V KSCms-UHC-HW-H KSCms-UHC-HW-V KSCpc-EUC-H
    UniKS-UCS2-H UniKS-UCS2-V UniKS-UTF16-H UniKS-UTF16-V
    Identity-H Identity-V
    Adobe-CNS1-UCS2 Adobe-GB1-UCS2 Adobe-Japan1-UCS2 Adobe-Korea1-UCS2)

function(quirelet_embed_cmaps target)
  if(NOT EXISTS "${QUIRELET_POPPLER_CMAP_DIR}/Identity-H")
    message(FATAL_ERROR "the CMaps of poppler-data are missing from ${QUIRELET_POPPLER_CMAP_DIR} (install poppler-data)")
  endif()
  set(dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")
  # The parser's sources compiled once more for the tool: the library cannot be linked into a
  # tool that makes one of its own sources.
  add_executable(quirelet_cmap_compile ${dir}/tools/cmap_compile.cpp ${dir}/src/cmap.cpp ${dir}/src/cmap_builder.cpp
                                       ${dir}/src/cmap_tokens.cpp ${dir}/src/cmap_program.cpp ${dir}/src/cmap_compact.cpp)
  target_include_directories(quirelet_cmap_compile PRIVATE ${dir}/src ${dir}/include)
  target_link_libraries(quirelet_cmap_compile PRIVATE quirelet_pdf_syntax)
  quirelet_warnings(quirelet_cmap_compile)

  file(GLOB_RECURSE inputs "${QUIRELET_POPPLER_CMAP_DIR}/*")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_cmaps.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND quirelet_cmap_compile "${QUIRELET_POPPLER_CMAP_DIR}" "${output}" ${QUIRELET_PREDEFINED_CMAPS}
    DEPENDS quirelet_cmap_compile ${inputs} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Compiling the predefined CMaps"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
