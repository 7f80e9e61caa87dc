# Tests of this family.
pelmora_test(tst_printing services tst_printing.cpp RecordingPrinter.h)
pelmora_test(tst_spellcheck services tst_spellcheck.cpp)
pelmora_test(tst_help services tst_help.cpp)
