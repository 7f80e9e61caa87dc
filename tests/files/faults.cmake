# Writers meeting a full disk or killed in the middle. The long run (label "long", skipped
# by the default run) repeats the kills 200 and 100 times.
add_executable(fault_child fault_child.cpp FaultContent.h)
target_link_libraries(fault_child PRIVATE pelmora_core)
pelmora_test(tst_write_faults files tst_write_faults.cpp FaultContent.h)
target_link_libraries(tst_write_faults PRIVATE PkgConfig::SQLITE3)
target_compile_definitions(tst_write_faults PRIVATE FAULT_CHILD="$<TARGET_FILE:fault_child>")
add_dependencies(tst_write_faults fault_child)
pelmora_long_test(tst_write_faults_long tst_write_faults)
