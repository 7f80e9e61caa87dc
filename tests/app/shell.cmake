# Tests of this family.
pelmora_test(tst_shell_smoke app tst_shell_smoke.cpp)
pelmora_test(tst_single_instance app tst_single_instance.cpp)
target_compile_definitions(tst_single_instance PRIVATE PELMORA_BINARY="$<TARGET_FILE:pelmora>")
add_dependencies(tst_single_instance pelmora)
pelmora_test(tst_main_window app tst_main_window.cpp)
pelmora_test(tst_document_window app tst_document_window.cpp)
pelmora_test(tst_qt_prompter app tst_qt_prompter.cpp)
