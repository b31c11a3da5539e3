list(APPEND KX_PROTOCOL_SOURCES
  src/runner/time_left.cpp
)
list(APPEND KX_ENGINE_SOURCES
  src/runner/program_file.cpp
  src/runner/program_engine.cpp
  src/runner/run_status_text.cpp
)
list(APPEND KX_WINDOW_SOURCES
  src/runner/runner.cpp
  src/runner/send_check.cpp
)
