list(APPEND KX_PROTOCOL_SOURCES
  src/window/number_text.cpp
  src/window/help_texts.cpp
  src/window/recent_list.cpp
  src/window/scroll_keys.cpp
)
list(APPEND KX_WINDOW_SOURCES
  src/window/mainform.cpp
  src/window/hiddll_interface.cpp
  src/window/device_link.cpp
  src/window/paint_pacer.cpp
  src/window/text_box.cpp
  src/window/status_window.cpp
  src/window/settings_panel.cpp
  src/window/simulated.cpp
  src/window/keys.cpp
  src/window/help_menu.cpp
  src/window/recent_files.cpp
  src/window/scroll_bar.cpp
  src/window/framed_box.cpp
  src/window/run_status_bar.cpp
  src/window/run_monitor.cpp
  src/window/program_timeline.cpp
  src/window/launcher_progress.cpp
  src/window/undo_watch.cpp
  src/window/close_questions.cpp
)
