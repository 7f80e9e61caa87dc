# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  AppSettings.cpp AppSettings.h
  CRegSettings.cpp CRegSettings.h
  DocumentDialogs.cpp DocumentDialogs.h
  DocumentFile.cpp DocumentFile.h
  SettingsStore.cpp SettingsStore.h
)
target_sources(pelmora_ui PRIVATE
  FileCommands.cpp FileCommands.h
)
