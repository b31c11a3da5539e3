list(APPEND KX_WINDOW_SOURCES
  src/runner/program_pass.cpp
  src/runner/runner.cpp
)
