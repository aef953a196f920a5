# Programs marked with `quirelet_static_program` link the C++ runtime, Cairo, libtiff, ICU,
# OpenSSL's libcrypto, libidn and pugixml from their static archives; every other program links
# the shared libraries as before.
#
# A one-page render by the command line maps every shared library it depends on at start: each
# one's symbol tables and relocations, its first-touched code in 64 KB steps, and the libraries
# behind it (Debian's Cairo brings eight X11 libraries, libtiff six codecs). That was 5 MB of a
# 24 MB run that uses none of the X11 code and no TIFF, ICU or cryptography at all on an
# unencrypted page. From an archive only the objects a program calls are linked, without
# symbol lookups at start, and untouched code is never read.
#
# With these archives no shared library the program loads at start is written in C++, so the C++
# runtime comes from its archive too: the shared one was 1.3 MB of each run, most of it its
# symbol tables and the locale set-up of facets a render never reads. Libraries opened later
# (Tesseract, for text recognition) bring their own runtime and are reached only through C
# functions.
#
# The window program stays on the shared libraries: librsvg draws into Cairo contexts the
# program creates, and two copies of Cairo in one process would each see the other's objects.
#
# Each target below is defined before its find module runs, so the module only sets its
# variables and every later find_package or pkg_check_modules in the tree takes this target.

set(quirelet_static_wanted "$<BOOL:$<TARGET_PROPERTY:QUIRELET_STATIC_DEPENDENCIES>>")

# `layout`, when given, is a linker script that places the code the program runs most (written
# by tools/hot_code.py).
function(quirelet_static_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LAYOUT" "")
  set_target_properties(${target} PROPERTIES QUIRELET_STATIC_DEPENDENCIES ON)
  target_link_options(${target} PRIVATE -static-libstdc++)
  if(arg_LAYOUT AND EXISTS "${arg_LAYOUT}")
    target_link_options(${target} PRIVATE "LINKER:-T,${arg_LAYOUT}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${arg_LAYOUT}")
  endif()
endfunction()

# Sets `out` to the path of lib<name>.a, or to a value ending in NOTFOUND.
function(quirelet_static_archive out name)
  find_library(QUIRELET_ARCHIVE_${name} NAMES lib${name}.a NO_CACHE)
  set(${out} "${QUIRELET_ARCHIVE_${name}}" PARENT_SCOPE)
endfunction()

# Gives `target` the shared libraries for most programs and, for the programs that ask, the
# archives `static_items` (in link order, with the shared libraries they need after them) when
# every archive exists.
function(quirelet_link_either target shared_items static_items)
  set(all_found TRUE)
  foreach(item IN LISTS static_items)
    if(item MATCHES "NOTFOUND$")
      set(all_found FALSE)
    endif()
  endforeach()
  if(NOT all_found)
    message(STATUS "${target}: a static archive is missing, every program links the shared library")
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${shared_items}")
    return()
  endif()
  set(items "")
  foreach(item IN LISTS shared_items)
    list(APPEND items "$<$<NOT:${quirelet_static_wanted}>:${item}>")
  endforeach()
  foreach(item IN LISTS static_items)
    list(APPEND items "$<${quirelet_static_wanted}:${item}>")
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${items}")
endfunction()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Cairo, with pixman, its rasteriser; the X11 surfaces it was also built with are never linked.
add_library(PkgConfig::CAIRO INTERFACE IMPORTED GLOBAL)
pkg_check_modules(CAIRO REQUIRED cairo)
set_property(TARGET PkgConfig::CAIRO PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${CAIRO_INCLUDE_DIRS}")
set_property(TARGET PkgConfig::CAIRO PROPERTY INTERFACE_COMPILE_OPTIONS "${CAIRO_CFLAGS_OTHER}")
quirelet_static_archive(cairo_archive cairo)
quirelet_static_archive(pixman_archive pixman-1)
quirelet_link_either(PkgConfig::CAIRO "${CAIRO_LINK_LIBRARIES}"
                     "${cairo_archive};${pixman_archive};fontconfig;freetype;png16;z;m;Threads::Threads")

# libtiff and the codecs Debian builds it with.
add_library(TIFF::TIFF INTERFACE IMPORTED GLOBAL)
find_package(TIFF REQUIRED)
set_property(TARGET TIFF::TIFF PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${TIFF_INCLUDE_DIRS}")
set(tiff_static "")
foreach(name IN ITEMS tiff webp Lerc jbig zstd lzma)
  quirelet_static_archive(archive ${name})
  list(APPEND tiff_static "${archive}")
endforeach()
quirelet_link_either(TIFF::TIFF "${TIFF_LIBRARIES}" "${tiff_static};jpeg;deflate;z;m;Threads::Threads")

# ICU's common library; its data comes along as an archive of its own.
add_library(ICU::uc INTERFACE IMPORTED GLOBAL)
find_package(ICU REQUIRED COMPONENTS uc)
set_property(TARGET ICU::uc PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${ICU_INCLUDE_DIRS}")
quirelet_static_archive(icuuc_archive icuuc)
quirelet_static_archive(icudata_archive icudata)
quirelet_link_either(ICU::uc "${ICU_UC_LIBRARY}" "${icuuc_archive};${icudata_archive};${CMAKE_DL_LIBS};Threads::Threads")

add_library(OpenSSL::Crypto INTERFACE IMPORTED GLOBAL)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
set_property(TARGET OpenSSL::Crypto PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${OPENSSL_INCLUDE_DIR}")
quirelet_static_archive(crypto_archive crypto)
quirelet_link_either(OpenSSL::Crypto "${OPENSSL_CRYPTO_LIBRARY}" "${crypto_archive};${CMAKE_DL_LIBS};Threads::Threads")

add_library(PkgConfig::LIBIDN INTERFACE IMPORTED GLOBAL)
pkg_check_modules(LIBIDN REQUIRED libidn)
set_property(TARGET PkgConfig::LIBIDN PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${LIBIDN_INCLUDE_DIRS}")
quirelet_static_archive(idn_archive idn)
quirelet_link_either(PkgConfig::LIBIDN "${LIBIDN_LINK_LIBRARIES}" "${idn_archive}")

# pugixml's package file defines three targets and skips itself when all three exist.
foreach(name IN ITEMS pugixml shared static)
  add_library(pugixml::${name} INTERFACE IMPORTED GLOBAL)
endforeach()
find_package(pugixml REQUIRED)
find_library(QUIRELET_PUGIXML_SHARED NAMES pugixml REQUIRED)
quirelet_static_archive(pugixml_archive pugixml)
quirelet_link_either(pugixml::pugixml "${QUIRELET_PUGIXML_SHARED}" "${pugixml_archive}")
