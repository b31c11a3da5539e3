list(APPEND KX_WINDOW_SOURCES
  src/window/desktop_notice.cpp
  src/window/run_history_window.cpp
  src/window/controller_hint.cpp
  src/window/window_run_log.cpp
)
