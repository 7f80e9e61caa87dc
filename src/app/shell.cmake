# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  Helpers.cpp Helpers.h
  Prompter.cpp Prompter.h
)
target_sources(pelmora_ui PRIVATE
  Application.cpp Application.h
  QtPrompter.cpp QtPrompter.h
  Shell.cpp Shell.h
  SingleInstance.cpp SingleInstance.h
  ToolStrip.cpp ToolStrip.h
  EngineTuning.cpp EngineTuning.h
  PageAccessible.cpp PageAccessible.h
  TxtPad.cpp TxtPad.h
  frmChild.cpp frmChild.h
  frmNotePad.cpp frmNotePad.h
)
target_sources(pelmora_ui PRIVATE ${PROJECT_SOURCE_DIR}/resources/icons.qrc)
