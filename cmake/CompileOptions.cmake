# One place for the compile settings every target of the project links.
add_library(tm_options INTERFACE)
target_compile_features(tm_options INTERFACE cxx_std_20)
target_compile_options(tm_options INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  # GCC 12 wants coroutines asked for even in C++20; clang has them with it.
  $<$<CXX_COMPILER_ID:GNU>:-fcoroutines>
  $<$<BOOL:${TALLOWMERE_WERROR}>:-Werror>)
target_compile_definitions(tm_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS)
if(TALLOWMERE_SANITIZE)
  target_compile_options(tm_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tm_options INTERFACE -fsanitize=address,undefined)
endif()
if(TALLOWMERE_FUZZ)
  # Coverage for the fuzzers in every library they reach.
  # Clang 14 cannot emit coroutines with both coverage and UBSan's function
  # check ("Cannot represent a difference across sections"): that one check is
  # left out of the fuzz build.
  target_compile_options(tm_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=function>)
  target_link_options(tm_options INTERFACE -fsanitize=address,undefined)
endif()
