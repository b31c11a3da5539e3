# kxctl's sources, apart from its main.cpp, are appended to KX_CLI_SOURCES (kxcli) here.
list(APPEND KX_CLI_SOURCES
  src/cli/arguments.cpp
  src/cli/controllers.cpp
  src/cli/report_text.cpp
  src/cli/controller_link.cpp
  src/cli/tool.cpp
  src/cli/history_text.cpp
)
# Signals through a self-pipe and the standard streams through write(2), or the console's
# handler and the C runtime's descriptors on Windows.
if(WIN32)
  list(APPEND KX_CLI_SOURCES src/cli/signal_watch.h src/cli/signal_watch_win.cpp
    src/cli/standard_stream.h src/cli/standard_stream_win.cpp src/cli/console_win.cpp)
else()
  list(APPEND KX_CLI_SOURCES src/cli/signal_watch.cpp src/cli/standard_stream.cpp
    src/cli/console_posix.cpp)
endif()
