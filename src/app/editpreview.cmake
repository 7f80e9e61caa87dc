# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  BrowserLauncher.cpp BrowserLauncher.h
)
target_sources(pelmora_ui PRIVATE
  EditCommands.cpp EditCommands.h
  PreviewCommands.cpp PreviewCommands.h
)
