# Tests of this family.
pelmora_test(tst_printing services tst_printing.cpp RecordingPrinter.h)
pelmora_test(tst_spellcheck services tst_spellcheck.cpp)
pelmora_test(tst_help services tst_help.cpp)
# The help tells users which desktop entry to choose: it must be the one we install.
target_compile_definitions(tst_help PRIVATE PELMORA_PACKAGING_DIR="${PROJECT_SOURCE_DIR}/packaging")
