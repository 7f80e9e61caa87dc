# The installed program and its desktop integration.
add_test(NAME install_check
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_check.sh ${PROJECT_BINARY_DIR})
set_tests_properties(install_check PROPERTIES LABELS app TIMEOUT 300)
