# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  RecentFiles.cpp RecentFiles.h
)
target_sources(pelmora_ui PRIVATE
  RecentFilesMenu.cpp RecentFilesMenu.h
)
