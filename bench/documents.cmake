# Open/Save benchmark program: built on request only (run by bench/documents_bench.sh, never by CTest).
add_executable(pelmora_file_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/file_bench.cpp)
target_link_libraries(pelmora_file_bench PRIVATE pelmora_ui)
