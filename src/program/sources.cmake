list(APPEND KX_PROTOCOL_SOURCES
  src/program/step_line.cpp
  src/program/line_reader.cpp
  src/program/latin1_check.cpp
  src/program/program_steps.cpp
  src/program/timeline_model.cpp
  src/program/program_text.cpp
  src/program/program_check.cpp
)
list(APPEND KX_WINDOW_SOURCES
  src/program/step_entry.cpp
  src/program/program_files.cpp
  src/program/program_file_io.cpp
  src/program/unsaved_program.cpp
)
# Opening a program file without waiting on it: POSIX calls, or Windows' own.
if(WIN32)
  list(APPEND KX_WINDOW_SOURCES src/program/program_file_open_win.cpp)
else()
  list(APPEND KX_WINDOW_SOURCES src/program/program_file_open_posix.cpp)
endif()
