# Find/Replace benchmark: built on request only (cmake --build build --target findreplace_bench).
add_executable(findreplace_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/findreplace_bench.cpp)
target_link_libraries(findreplace_bench PRIVATE pelmora_ui)
