# Tests of this family.
pelmora_test(tst_upload_logic ftp tst_upload_logic.cpp)
