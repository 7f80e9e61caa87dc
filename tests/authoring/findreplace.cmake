# Tests of this family.
pelmora_test(tst_findengine authoring tst_findengine.cpp)
pelmora_test(tst_findreplace authoring tst_findreplace.cpp)
