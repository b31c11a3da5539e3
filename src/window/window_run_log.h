// The window's part in the run history: every run and upload of the window goes into the
// record, View -> Run history shows it, and the end of a command is told on the desktop while
// the window is not the one in use. A record that cannot be written is told once, in a box that
// does not stop anything; runs and uploads go on without it.
#pragma once

#include "history/run_log.h"

#include <QObject>

class MainForm;
class QAction;

namespace kx {

class DesktopNotice;
class RunHistoryWindow;

class WindowRunLog : public QObject {
    Q_OBJECT
public:
    // Adds "Run history" to the window's View menu, after what it holds.
    explicit WindowRunLog(MainForm *form);

    QAction *historyAction() const { return m_action; }
    // The history's window, made on first use.
    RunHistoryWindow *historyWindow();
    RunLog &log() { return m_log; }
    DesktopNotice &notice() { return *m_notice; }

    // The desktop notification's two lines for a command that ended as record says: "Run done:
    // 8 steps, 3 passes, 0:12:00" and the program's file. Empty for an end nobody needs to be
    // told of (the window closed it).
    static std::pair<QString, QString> noticeTexts(const RunRecord &record);

private:
    void ended(const RunRecord &record);
    void writeFailed(const QString &path, const QString &reason);

    MainForm *m_form;
    RunLog m_log;
    DesktopNotice *m_notice;
    QAction *m_action = nullptr;
    RunHistoryWindow *m_window = nullptr;
};

} // namespace kx
