#include "window/run_history_window.h"

#include "runner/run_status_text.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace kx {

void RunHistoryModel::setRecords(QList<RunRecord> records) {
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

int RunHistoryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int RunHistoryModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : Columns;
}

QString RunHistoryModel::endText(const QString &end) {
    if (end == QLatin1String("done"))
        return tr("done");
    if (end == QLatin1String("stopped"))
        return tr("stopped");
    if (end == QLatin1String("timed out"))
        return tr("no reply in time");
    if (end == QLatin1String("unplugged"))
        return tr("controller unplugged");
    if (end == QLatin1String("closed"))
        return tr("ended at once");
    if (end == QLatin1String("save failed"))
        return tr("not started");
    if (end == QLatin1String("write failed"))
        return tr("report not sent");
    return end;
}

QVariant RunHistoryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_records.size())
        return QVariant();
    const RunRecord &r = m_records.at(index.row());
    if (role == Qt::ToolTipRole && index.column() == Program)
        return r.file.isEmpty() ? QVariant() : QVariant(QDir::toNativeSeparators(r.file));
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case Steps:
        case Passes:
        case Duration:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case Start:
        return r.start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Program:
        return r.file.isEmpty() ? tr("unsaved") : QFileInfo(r.file).fileName();
    case Kind:
        return r.kind == RunRecord::Kind::Upload ? tr("upload") : tr("run");
    case Steps:
        return r.steps;
    case Passes:
        return r.passes;
    case Duration:
        return durationText(r.durationMs / 1000);
    case Ended:
        return endText(r.end);
    case Controller:
        return r.controller;
    }
    return QVariant();
}

QVariant RunHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case Start:
        return tr("Started");
    case Program:
        return tr("Program");
    case Kind:
        return tr("Kind");
    case Steps:
        return tr("Steps");
    case Passes:
        return tr("Passes");
    case Duration:
        return tr("Duration");
    case Ended:
        return tr("Ended");
    case Controller:
        return tr("Controller");
    }
    return QVariant();
}

RunHistoryWindow::RunHistoryWindow(RunHistory history, QWidget *parent)
    : QDialog(parent), m_history(std::move(history)), m_model(new RunHistoryModel(this)),
      m_table(new QTableView(this)), m_note(new QLabel(this)) {
    setObjectName(QStringLiteral("runHistoryWindow"));
    setWindowTitle(tr("Run history"));
    m_table->setObjectName(QStringLiteral("runHistoryTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_note->setObjectName(QStringLiteral("runHistoryNote"));
    m_note->setWordWrap(true);
    m_note->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_copy = buttons->addButton(tr("&Copy"), QDialogButtonBox::ActionRole);
    m_copy->setObjectName(QStringLiteral("copyHistory"));
    m_export = buttons->addButton(tr("&Export as CSV…"), QDialogButtonBox::ActionRole);
    m_export->setObjectName(QStringLiteral("exportHistory"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(copiedText()); });
    connect(m_export, &QPushButton::clicked, this, &RunHistoryWindow::exportCsv);
    // Ctrl+C in the table copies the rows chosen, as the button does (the table itself would
    // copy the one cell with the focus).
    m_table->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    resize(760, 420);
}

bool RunHistoryWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        m_copy->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RunHistoryWindow::showEvent(QShowEvent *event) {
    if (!event->spontaneous())
        reload();
    QDialog::showEvent(event);
}

void RunHistoryWindow::reload() {
    const RunHistory::Contents contents = m_history.read();
    m_model->setRecords(contents.records);
    QString note;
    if (!contents.readable)
        note = tr("The run history \"%1\" cannot be read: %2")
                   .arg(QDir::toNativeSeparators(m_history.path()), contents.error);
    else if (contents.damaged > 0)
        note = (contents.damaged == 1
                    ? tr("One damaged line of \"%1\" was skipped.")
                    : tr("%1 damaged lines of \"%2\" were skipped.").arg(contents.damaged))
                   .arg(QDir::toNativeSeparators(m_history.path()));
    else if (contents.records.isEmpty())
        note = tr("No run or upload has been recorded yet.");
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    m_copy->setEnabled(!contents.records.isEmpty());
    m_export->setEnabled(!contents.records.isEmpty());
    m_table->resizeColumnsToContents();
    m_table->scrollToBottom(); // the newest
}

QString RunHistoryWindow::copiedText() const {
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        for (int row = 0; row < m_model->rowCount(); ++row)
            rows << row;
    QStringList lines;
    QStringList fields;
    for (int column = 0; column < RunHistoryModel::Columns; ++column)
        fields << m_model->headerData(column, Qt::Horizontal).toString();
    lines << fields.join(QLatin1Char('\t'));
    for (int row : rows) {
        fields.clear();
        for (int column = 0; column < RunHistoryModel::Columns; ++column) {
            QString field = m_model->data(m_model->index(row, column)).toString();
            if (column == RunHistoryModel::Program) {
                const QString &file = m_model->records().at(row).file;
                if (!file.isEmpty())
                    field = QDir::toNativeSeparators(file);
            }
            // A tab or a line break in a file's name would split the row.
            field.replace(QLatin1Char('\t'), QLatin1Char(' '))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
            fields << field;
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool RunHistoryWindow::exportCsv() {
    QFileDialog dialog(this, tr("Export the run history"));
    dialog.setObjectName(QStringLiteral("historyExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({tr("CSV files (*.csv)"), tr("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("run-history.csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    QSaveFile file(path);
    const QByteArray csv = toCsv(m_model->records());
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        QMessageBox box(
            QMessageBox::Warning, windowTitle(),
            tr("Cannot export \"%1\":\n%2").arg(QDir::toNativeSeparators(path), file.errorString()),
            QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("historyExportFailed"));
        box.exec();
        return false;
    }
    return true;
}

} // namespace kx
