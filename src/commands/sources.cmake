# The output report's encoding and the settings it is made from (kxprotocol, Qt Core only).
list(APPEND KX_PROTOCOL_SOURCES
  src/commands/report.cpp
)
