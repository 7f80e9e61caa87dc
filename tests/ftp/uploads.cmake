# Tests of this family.
pelmora_test(tst_upload_logic ftp tst_upload_logic.cpp)
pelmora_test(tst_remote_file_ops ftp tst_remote_file_ops.cpp)
target_link_libraries(tst_remote_file_ops PRIVATE pelmora_ftptestsupport)
pelmora_test(tst_upload_commands ftp tst_upload_commands.cpp)
target_link_libraries(tst_upload_commands PRIVATE pelmora_ftptestsupport)

include(${PROJECT_SOURCE_DIR}/bench/ftp_transfer.cmake)
