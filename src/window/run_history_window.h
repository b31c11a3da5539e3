// View -> Run history: the runs and uploads of the window and of kxctl, newest last, in a table
// that can be copied (as tab-separated text, which spreadsheets and editors take) or exported
// as CSV. Read again each time it is shown and whenever a command of the window ends.
#pragma once

#include "history/run_history.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QTableView;
class QPushButton;

namespace kx {

class RunHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Start, Program, Kind, Steps, Passes, Duration, Ended, Controller, Columns };
    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(QList<RunRecord> records);
    const QList<RunRecord> &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // How a record's end reads in the window's language.
    static QString endText(const QString &end);

private:
    QList<RunRecord> m_records;
};

class RunHistoryWindow : public QDialog {
    Q_OBJECT
public:
    RunHistoryWindow(RunHistory history, QWidget *parent);

    // Reads the record again.
    void reload();
    // The rows chosen (all when none is), with the column headings first, as tab-separated
    // lines; what Copy puts on the clipboard.
    QString copiedText() const;
    // Asks for a file and writes the whole history to it as CSV; false when cancelled or when
    // the file could not be written (the operator has been told).
    bool exportCsv();

    QTableView *table() const { return m_table; }
    RunHistoryModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RunHistory m_history;
    RunHistoryModel *m_model;
    QTableView *m_table;
    QLabel *m_note;
    QPushButton *m_copy;
    QPushButton *m_export;
};

} // namespace kx
