# Sources of this folder are appended to KX_PROTOCOL_SOURCES and KX_WINDOW_SOURCES here.
list(APPEND KX_PROTOCOL_SOURCES
  src/commands/report.cpp
)
list(APPEND KX_WINDOW_SOURCES
  src/commands/command_handlers.cpp
)
