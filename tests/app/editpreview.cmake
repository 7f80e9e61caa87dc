# Tests of this family.
pelmora_test(tst_edit_commands app tst_edit_commands.cpp)
pelmora_test(tst_browser_launcher app tst_browser_launcher.cpp BrowserFixture.h)
pelmora_test(tst_preview app tst_preview.cpp BrowserFixture.h)
