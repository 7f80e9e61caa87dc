# The FTP transfer benchmark program (run by bench/ftp_transfer.sh, never by CTest).
add_executable(bench_ftp_transfer ${PROJECT_SOURCE_DIR}/bench/ftp_transfer.cpp)
target_link_libraries(bench_ftp_transfer PRIVATE pelmora_core)
