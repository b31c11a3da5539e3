# The program around the window: command line, names, icon, translations (kxapp).
list(APPEND KX_APP_SOURCES
  src/app/command_line.cpp
  src/app/application.cpp
)
