# Tests of this family.
pelmora_test(tst_recent_files files tst_recent_files.cpp)
pelmora_test(tst_recent_menu files tst_recent_menu.cpp)
