# Fails when a file other than the page editor's own includes the editing engine's headers
# (or the editor's private engine widget). Run by the build of the shell:
#   cmake -DROOT=<source dir> -DALLOWED=<a,b,...> -DSTAMP=<file> -P EngineIncludes.cmake
cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" allowed "${ALLOWED}")
file(GLOB_RECURSE files RELATIVE ${ROOT}
  ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
set(offenders)
foreach(file IN LISTS files)
  if(file IN_LIST allowed)
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Qsci/|(shell/)?PageEditorView\\.h)")
  if(hits)
    list(APPEND offenders "  ${file}: ${hits}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "The editing engine is PageEditor's own; use PageEditor's members instead of:\n${report}")
endif()
file(TOUCH ${STAMP})
