# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  FtpClient.cpp FtpClient.h
  HostTrust.cpp HostTrust.h
  FtpListing.cpp FtpListing.h
  Scrambler.cpp Scrambler.h
  SiteList.cpp SiteList.h
)
target_sources(pelmora_ui PRIVATE
  SiteCommands.cpp SiteCommands.h
  FtpProgressDialog.cpp FtpProgressDialog.h
  WindowPlacement.cpp WindowPlacement.h
  frmCrypt.cpp frmCrypt.h
  frmConnect.cpp frmConnect.h
  frmUpload.cpp frmUpload.h
)
