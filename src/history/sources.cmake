# The run history: the record of every run and upload, shared by the window and kxctl
# (kxhistory, Qt Core and the engine).
list(APPEND KX_HISTORY_SOURCES
  src/history/run_record.cpp
  src/history/run_history.cpp
  src/history/run_log.cpp
)
