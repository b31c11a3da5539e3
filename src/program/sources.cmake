# The program (kxprogram, Qt Core only): step lines, program text, reading and writing files
# with their limits and checks, the check before sending, totals and the timeline's model.
list(APPEND KX_PROGRAM_SOURCES
  src/program/number_text.cpp
  src/program/step_line.cpp
  src/program/line_reader.cpp
  src/program/latin1_check.cpp
  src/program/program_steps.cpp
  src/program/timeline_model.cpp
  src/program/program_text.cpp
  src/program/program_check.cpp
  src/program/program_file_io.cpp
)
# Opening a program file without waiting on it: POSIX calls, or Windows' own.
if(WIN32)
  list(APPEND KX_PROGRAM_SOURCES src/program/program_file_open_win.cpp)
else()
  list(APPEND KX_PROGRAM_SOURCES src/program/program_file_open_posix.cpp)
endif()
