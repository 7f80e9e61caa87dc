# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  FindEngine.cpp FindEngine.h
)
target_sources(pelmora_ui PRIVATE
  DocumentDialog.cpp DocumentDialog.h
  FindReplaceCommands.cpp FindReplaceCommands.h
  frmFind.cpp frmFind.h
  frmReplace.cpp frmReplace.h
)
