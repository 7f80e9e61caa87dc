# Tests of this family.
pelmora_test(tst_shell_smoke app tst_shell_smoke.cpp)
