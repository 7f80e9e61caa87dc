# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  Templates.cpp Templates.h
)
target_sources(pelmora_ui PRIVATE
  TemplateCommands.cpp TemplateCommands.h
  frmTemplatesAdd.cpp frmTemplatesAdd.h
  frmTemplatesOrg.cpp frmTemplatesOrg.h
  OptionCommands.cpp OptionCommands.h
  frmTxtFonts.cpp frmTxtFonts.h
)
