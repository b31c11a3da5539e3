# kxctl's sources, apart from its main.cpp, are appended to KX_CLI_SOURCES (kxcli) here.
list(APPEND KX_CLI_SOURCES
  src/cli/arguments.cpp
  src/cli/controllers.cpp
  src/cli/report_text.cpp
  src/cli/program_notes.cpp
  src/cli/controller_link.cpp
  src/cli/signal_watch.cpp
  src/cli/tool.cpp
  src/cli/history_text.cpp
)
