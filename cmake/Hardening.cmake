# Two extra build configurations, each in a build folder of its own, that leave the normal build
# unchanged:
#   KV_SANITIZE=ON  everything built with AddressSanitizer and UndefinedBehaviorSanitizer
#                   (`make test-sanitize`, build/sanitize); any finding stops the program.
#   KV_FUZZ=ON      the libraries instrumented for libFuzzer and the fuzz targets of fuzz/ (`make fuzz`,
#                   build/fuzz); needs clang.
option(KV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KV_FUZZ "Build the libFuzzer targets of fuzz/ (clang)" OFF)

if(KV_SANITIZE AND KV_FUZZ)
  message(FATAL_ERROR "KV_SANITIZE and KV_FUZZ are separate build folders; turn on one of them")
endif()

set(KV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(KV_SANITIZE)
  add_compile_options(${KV_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

if(KV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KV_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # Every library gets coverage feedback; only the fuzz targets link libFuzzer's main().
  add_compile_options(-fsanitize=fuzzer-no-link ${KV_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
