# -DPELMORA_FUZZ=ON (with clang): everything is built with AddressSanitizer and
# UndefinedBehaviorSanitizer and ready for libFuzzer, and the fuzz_* programs appear.
option(PELMORA_FUZZ "Build the libFuzzer targets (clang) with ASan and UBSan" OFF)
if(PELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PELMORA_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
