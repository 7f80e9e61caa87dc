# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  PrintDevice.h
  SpellChecker.h
  PrintJob.cpp PrintJob.h
)
target_sources(pelmora_ui PRIVATE
  QtPrintDevice.cpp QtPrintDevice.h
  ServiceCommands.cpp ServiceCommands.h
)
