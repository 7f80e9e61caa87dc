# Tests of this family.
pelmora_test(tst_printing services tst_printing.cpp RecordingPrinter.h)
pelmora_test(tst_spellcheck services tst_spellcheck.cpp)
