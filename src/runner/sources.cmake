list(APPEND KX_ENGINE_SOURCES
  src/runner/program_file.cpp
  src/runner/program_engine.cpp
)
list(APPEND KX_WINDOW_SOURCES
  src/runner/runner.cpp
)
