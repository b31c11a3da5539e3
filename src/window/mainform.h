// The controller's one window: every control, every piece of run-time state and every handler.
// Its members are defined in one file of src/window per area, named beside each group below.
#pragma once

#include "commands/settings.h"
#include "device/report_framing.h"
#include "runner/program_engine.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace kx {
class ControllerHint;
class PaintPacer;
class RecentFiles;

// The window's file dialog, made on first use: building it (its widgets, icons and file
// system model) took about half of the window's start-up. Used like a QFileDialog pointer.
class FileDialogOnDemand {
public:
    explicit FileDialogOnDemand(QWidget *parent) : m_parent(parent) {}
    QFileDialog *get() const;
    operator QFileDialog *() const { return get(); }
    QFileDialog *operator->() const { return get(); }
    bool made() const { return m_dialog != nullptr; }

private:
    QWidget *m_parent;
    mutable QFileDialog *m_dialog = nullptr; // a child of m_parent, which deletes it
};
} // namespace kx

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override;

    // The window's caption and the title that message boxes show.
    static const QString Caption;
    static const QString AppTitle;

    // Switch the command controls between the busy look and the idle look (mainform.cpp).
    void freeze();
    void thaw();
    // Rebuilds the status window from cstat and dy (status_window.cpp).
    void updisp();

    // The controller is the built-in simulation (--simulate): the title says so at once, the
    // status box from its next refresh on (simulated.cpp).
    void setSimulated(bool on);
    bool simulated() const { return m_simulated; }

    // Opens path as "Open a KX file" does once a file is chosen: the same question about a
    // program that differs from its file, the same checks and messages (open_save.cpp). The
    // command line's file comes this way. False when the program was left as it was.
    bool openProgramFile(const QString &path);

    // Device notifications, dispatched by the device link (device_link.cpp).
    void OnPlugged(std::int32_t pHandle);
    void OnUnplugged(std::int32_t pHandle);
    void OnChanged();
    // Every controller attached at the start has been told of.
    void OnListed();
    void OnRead(std::int32_t pHandle);
    // A report to the controller could not be written: said at once; a run or upload ends.
    void OnWriteFailed(std::int32_t pHandle, const QString &reason);

    std::int16_t cstat = 0; // 1 while the device is reported plugged in
    std::int16_t dy = 0;    // the last reply code
    QString ln;             // step counter as decimal text
    std::int16_t abtr = 0;  // stop request

    // The settings as the controls hold them now (settings_panel.cpp).
    kx::Settings readSettings() const;

    // How long a program run or upload waits for a reply before it gives up: a Run Step gets
    // its own seconds (times secondsScale) plus grace, Set Up and Store Step get grace.
    using ReplyLimits = kx::ProgramEngine::Limits;
    ReplyLimits replyLimits;
    // True while a program run or an upload is in progress.
    bool programCommandInProgress() const;
    // The temporary program file of the run or upload in progress, empty when there is none.
    QString programFileName() const;
    // Plays and stores programs; its signals tell where a run or upload stands.
    kx::ProgramEngine &programEngine() const { return *m_engine; }
    // The file the program was opened from or saved to last, empty before any.
    const QString &programFile() const { return m_programFile; }

    // Holds the window's repaints during a program command to one per screen refresh.
    const kx::PaintPacer &paintPacer() const { return *m_paintPacer; }

    const kx::ReportBuffer &inputBuffer() const { return inbuf; }
    const kx::ReportBuffer &outputBuffer() const { return outbuf; }

    // Controls, named as the rest of the program refers to them (built in controls.cpp).
    QTimer *Timer1;
    kx::FileDialogOnDemand CommonDialog1{this};
    QPushButton *upeeprom, *rn, *Command1, *Command2, *Command3, *Command4;
    QCheckBox *Check1;
    QGroupBox *Frame3;
    QPushButton *Command7, *Command11, *Command6, *stp;
    QPlainTextEdit *prg;
    QCheckBox *lp;
    QGroupBox *eprom;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QGroupBox *Frame2, *Frame1;
    std::array<QRadioButton *, 4> pwr;
    std::array<QRadioButton *, 2> dcw;
    QLineEdit *sectxt, *frqtxt, *mt;
    QScrollBar *sec, *frq, *maxt;
    std::array<QCheckBox *, 4> MK;
    QPushButton *Command5;
    QPlainTextEdit *dsp;
    QFrame *Line1, *Line2, *Line3, *Line4, *Line5, *Line6;
    QMenu *pgc, *up1;
    QAction *otc, *stc, *epg, *ucf;
    // "Save" (after the Program menu's first three items): the program to its own file.
    QAction *saveToFile;

signals:
    // "End Program" has detached and asked the application to end.
    void programEnded();
    // Open or Save has set the program's file.
    void programFileChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    // Tells the operator what the device layer found wrong, without blocking the window.
    void showDiagnostic(const QString &message);
    void connectHandlers();
    void startUp();

    // Settings panel (settings_panel.cpp)
    void on_frq_valueChanged(int value);
    void on_sec_valueChanged(int value);
    void on_maxt_valueChanged(int value);

    // Test Step and its one-second hold (test_step.cpp)
    void on_rn_clicked();
    void on_Timer1_timeout();
    // Set RunTime, Create and the maintenance buttons (device_commands.cpp)
    void on_Command5_clicked();
    void on_upeeprom_clicked();
    void on_Command1_clicked();
    void on_Command2_clicked();
    void on_Command3_clicked();
    void on_Command4_clicked();

    // Program editor: Save Step, Clear, undo and redo (step_entry.cpp)
    void on_Command7_clicked();
    void on_Command11_clicked();
    void on_prg_undoneOrRedone();
    // Open and Save (open_save.cpp)
    void on_otc_triggered();
    void on_stc_triggered();
    void on_saveToFile_triggered();
    // Asks for a file and writes text to it as "Save a KX file" does; false when the dialog
    // was cancelled, replacing the file chosen was refused, or the file could not be written
    // (the operator has been told).
    bool saveProgram(const QString &text);
    // Writes text to path as a program file, whole or not at all; on success path is the
    // program's file. False when the operator cancelled or it failed (and was told).
    bool writeProgram(const QString &path, const QString &text);
    // Reads path into the program box, or tells why it cannot and leaves the box as it was.
    bool loadProgramFile(const QString &path);

    // Unsaved program and the save question (unsaved_program.cpp)
    // The program text, also while a run or upload shows the lines it took in the box instead.
    QString programText() const;
    // Whether the program differs from the file last opened or saved; before any file,
    // whether it holds steps.
    bool programDiffers() const;
    // Before the program is given up: asks whether to save it when it differs (Save, Discard,
    // Cancel). True when it may go: saved, discarded, or nothing to lose.
    bool mayDropProgram(const QString &question);
    QString m_programFile; // the file last opened or saved, empty before any

    // Run File, Upload current file and Stop (run_upload.cpp); the check before sending is
    // send_check_dialog.cpp
    void on_Command6_clicked();
    void on_ucf_triggered();
    void on_stp_clicked();

    // End Program and closing (closing.cpp)
    void on_epg_triggered();
    // Before the window closes or the program ends: asks whether to stop a run or upload in
    // progress, then whether to save the program. False when the operator cancelled
    // (stop_question.cpp).
    bool mayClose(bool endingProgram);

    // Program run and upload: the engine and its link to the window (engine_link.cpp)
    struct EngineLink; // the engine's report sink and view: the window's buffers and boxes
    struct EngineLinkDeleter {
        void operator()(EngineLink *link) const;
    };
    void makeEngine();
    QString beginProgramCommand();
    void endProgramCommand(kx::ProgramEngine::End end);
    std::unique_ptr<EngineLink, EngineLinkDeleter> m_engineLink;
    // Whether the box differed from its file as the command in progress began: meanwhile the
    // box shows the lines taken, and the engine holds the program.
    bool m_commandProgramModified = false;
    kx::ProgramEngine *m_engine = nullptr;
    bool m_closing = false;
    // The controllers the window was told of and not yet told gone, in the order they came;
    // reports go to the first.
    std::vector<std::int32_t> m_controllers;
    kx::PaintPacer *m_paintPacer = nullptr;
    // The status bar's word on what to do while no controller is plugged in, made once the
    // first listing has found none (updateControllerHint).
    kx::ControllerHint *m_controllerHint = nullptr;
    bool m_listed = false; // the controllers attached at the start have been told of
    void updateControllerHint();
    kx::RecentFiles *m_recentFiles = nullptr; // the folder and files remembered between starts

    kx::ReportBuffer inbuf{};
    kx::ReportBuffer outbuf{};
    bool m_ended = false; // "End Program" ended the program: no teardown detach
    bool m_simulated = false;
};
