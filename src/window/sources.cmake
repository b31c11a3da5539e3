# The window (kxwindow): MainForm, one file per area, and the window's own parts.
list(APPEND KX_WINDOW_SOURCES
  # MainForm: start-up and looks, controls, device notifications, status window
  src/window/mainform.cpp
  src/window/controls.cpp
  src/window/device_link.cpp
  src/window/hiddll_interface.cpp
  src/window/status_window.cpp
  src/window/simulated.cpp
  # MainForm: settings panel, device commands
  src/window/settings_panel.cpp
  src/window/test_step.cpp
  src/window/device_commands.cpp
  # MainForm: program editor, Open/Save and the save question
  src/window/step_entry.cpp
  src/window/open_save.cpp
  src/window/unsaved_program.cpp
  # MainForm: Run File, Upload, Stop, the engine's link and the check before sending
  src/window/run_upload.cpp
  src/window/engine_link.cpp
  src/window/send_check_dialog.cpp
  # MainForm: closing, End Program and the stop question
  src/window/closing.cpp
  src/window/stop_question.cpp
  # The window's other parts
  src/window/paint_pacer.cpp
  src/window/text_box.cpp
  src/window/program_font.cpp
  src/window/framed_box.cpp
  src/window/group_frame.cpp
  src/window/style_pictures.cpp
  src/window/client_scroller.cpp
  src/window/scroll_bar.cpp
  src/window/scroll_keys.cpp
  src/window/keys.cpp
  src/window/help_menu.cpp
  src/window/help_texts.cpp
  src/window/recent_files.cpp
  src/window/recent_list.cpp
  src/window/undo_watch.cpp
  src/window/run_monitor.cpp
  src/window/run_status_bar.cpp
  src/window/program_timeline.cpp
  src/window/timeline_layout.cpp
  src/window/launcher_progress.cpp
  # The run history's table, the notice at a command's end, the word without a controller
  src/window/window_run_log.cpp
  src/window/run_history_window.cpp
  src/window/desktop_notice.cpp
  src/window/controller_hint.cpp
)
