list(APPEND KX_PROTOCOL_SOURCES
  src/commands/report.cpp
)
