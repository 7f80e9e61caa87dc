# Tests of this family.

# A real FTP server on loopback for every FTP test (issue families link it too).
add_library(pelmora_ftptestsupport STATIC FtpServerFixture.cpp FtpServerFixture.h)
target_include_directories(pelmora_ftptestsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pelmora_ftptestsupport PUBLIC Qt6::Core)
target_compile_definitions(pelmora_ftptestsupport PUBLIC
  PELMORA_FTPSERVER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/ftpserver.py")

pelmora_test(tst_ftp_client ftp tst_ftp_client.cpp)
target_link_libraries(tst_ftp_client PRIVATE pelmora_ftptestsupport)
pelmora_test(tst_ftp_listing ftp tst_ftp_listing.cpp)
pelmora_test(tst_site_list ftp tst_site_list.cpp)
pelmora_test(tst_site_dialog ftp tst_site_dialog.cpp)
pelmora_test(tst_remote_browser ftp tst_remote_browser.cpp)
target_link_libraries(tst_remote_browser PRIVATE pelmora_ftptestsupport)
