# Tests of this family.
pelmora_test(tst_settings_store files tst_settings_store.cpp)
