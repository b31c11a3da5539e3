list(APPEND KX_PROTOCOL_SOURCES
  src/shell/number_text.cpp
  src/shell/help_texts.cpp
  src/shell/recent_list.cpp
  src/shell/scroll_keys.cpp
)
list(APPEND KX_WINDOW_SOURCES
  src/shell/mainform.cpp
  src/shell/hiddll_interface.cpp
  src/shell/device_link.cpp
  src/shell/paint_pacer.cpp
  src/shell/text_box.cpp
  src/shell/status_window.cpp
  src/shell/settings_panel.cpp
  src/shell/simulated.cpp
  src/shell/keys.cpp
  src/shell/help_menu.cpp
  src/shell/recent_files.cpp
  src/shell/scroll_bar.cpp
  src/shell/framed_box.cpp
  src/shell/run_status_bar.cpp
  src/shell/run_monitor.cpp
  src/shell/program_timeline.cpp
  src/shell/launcher_progress.cpp
  src/shell/undo_watch.cpp
  src/shell/close_questions.cpp
)
