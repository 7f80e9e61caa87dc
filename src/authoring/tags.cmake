# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  TagCatalogue.cpp TagCatalogue.h
  modScripts.cpp modScripts.h
  clsImageInfo.cpp clsImageInfo.h
  WebColors.cpp WebColors.h
  Clock.h
)
target_sources(pelmora_ui PRIVATE
  TagCommands.cpp TagCommands.h
  frmColors.cpp frmColors.h
)
