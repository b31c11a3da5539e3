# The run and upload engine (kxengine, Qt Core only): the temporary program file, time left and
# the run's status texts.
list(APPEND KX_ENGINE_SOURCES
  src/runner/program_file.cpp
  src/runner/program_engine.cpp
  src/runner/limit_timer.cpp
  src/runner/time_left.cpp
  src/runner/run_status_text.cpp
)
