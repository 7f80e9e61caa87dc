# Tests of this family.
pelmora_test(tst_edit_commands app tst_edit_commands.cpp)
