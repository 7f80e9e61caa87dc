# Tests of this family.
pelmora_test(tst_template_slots files tst_template_slots.cpp)
pelmora_test(tst_template_commands files tst_template_commands.cpp)
pelmora_test(tst_editor_options files tst_editor_options.cpp)
