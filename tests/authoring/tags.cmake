# Tests of this family.
pelmora_test(tst_tag_catalogue authoring tst_tag_catalogue.cpp CatalogueTables.cpp CatalogueTables.h SpecNotation.cpp SpecNotation.h)
pelmora_test(tst_image_info authoring tst_image_info.cpp ImageFixtures.cpp ImageFixtures.h)
pelmora_test(tst_tag_commands authoring tst_tag_commands.cpp PageFixture.h ImageFixtures.cpp ImageFixtures.h)
pelmora_test(tst_color_chart authoring tst_color_chart.cpp PageFixture.h)
