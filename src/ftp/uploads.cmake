# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  RemoteFileOps.cpp RemoteFileOps.h
  RemotePath.cpp RemotePath.h
  SiteRemoval.cpp SiteRemoval.h
  TransferType.cpp TransferType.h
  Uploads.cpp Uploads.h
)
target_sources(pelmora_ui PRIVATE
  RemoteFileCommands.cpp RemoteFileCommands.h
  UploadCommands.cpp UploadCommands.h
  frmToUp.cpp frmToUp.h
)
