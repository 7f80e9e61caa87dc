# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  HelpLinks.cpp HelpLinks.h
  HelpTopics.cpp HelpTopics.h
  PrintDevice.h
  SpellChecker.h
  PrintJob.cpp PrintJob.h
  ReplaceEvery.cpp ReplaceEvery.h
  SpellEngine.cpp SpellEngine.h
  SpellSession.cpp SpellSession.h
  SpellText.cpp SpellText.h
)
target_sources(pelmora_ui PRIVATE
  QtPrintDevice.cpp QtPrintDevice.h
  ServiceCommands.cpp ServiceCommands.h
  SpellComponent.cpp SpellComponent.h
  SpellDialog.cpp SpellDialog.h
  frmAbout.cpp frmAbout.h
  frmHelp.cpp frmHelp.h
)
