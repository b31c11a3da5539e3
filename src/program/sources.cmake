list(APPEND KX_PROTOCOL_SOURCES
  src/program/step_line.cpp
  src/program/line_reader.cpp
  src/program/latin1_check.cpp
  src/program/program_steps.cpp
  src/program/timeline_model.cpp
  src/program/program_text.cpp
  src/program/program_check.cpp
  src/program/program_file_io.cpp
)
list(APPEND KX_WINDOW_SOURCES
  src/program/step_entry.cpp
  src/program/program_files.cpp
  src/program/unsaved_program.cpp
)
