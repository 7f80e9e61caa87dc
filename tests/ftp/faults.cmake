# The FTP client at its limits: long names, hostile and failing servers.
pelmora_test(tst_ftp_faults ftp tst_ftp_faults.cpp)
target_link_libraries(tst_ftp_faults PRIVATE pelmora_ftptestsupport)
