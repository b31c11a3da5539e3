// The strip below the window's controls: what the program adds up to, or where a run or upload
// stands, a progress bar while one is in progress, and the file the program belongs to.
#pragma once

#include <QStatusBar>
#include <optional>

class QLabel;
class QProgressBar;

namespace kx {

class RunStatusText;

class RunStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit RunStatusBar(QWidget *parent = nullptr);

    // The text and the progress bar's fraction (0 to 1; nothing hides the bar), changed
    // together: changed() is emitted once, when both are in place.
    void show(const QString &text, std::optional<double> fraction);
    void showText(const QString &text);
    void showProgress(std::optional<double> fraction);
    void showFile(const QString &text, const QString &toolTip);

    QString text() const;
    QString fileText() const;
    // The bar's value in thousandths, or nothing while it is hidden.
    std::optional<int> progress() const;

    static constexpr int ProgressSteps = 1000;

signals:
    // Something shown has changed.
    void changed();

private:
    bool setText(const QString &text);
    bool setProgress(std::optional<double> fraction);

    RunStatusText *m_text;
    QProgressBar *m_progress;
    QLabel *m_file;
};

} // namespace kx
