list(APPEND KX_WINDOW_SOURCES
  src/program/step_entry.cpp
)
