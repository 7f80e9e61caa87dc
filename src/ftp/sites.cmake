# Sources of this family: logic in pelmora_core, windows in pelmora_ui.
target_sources(pelmora_core PRIVATE
  FtpClient.cpp FtpClient.h
  FtpListing.cpp FtpListing.h
)
target_sources(pelmora_ui PRIVATE
  SiteCommands.cpp SiteCommands.h
)
