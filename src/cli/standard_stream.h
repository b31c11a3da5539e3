// Standard output or standard error as a QIODevice whose every write is checked: a write goes
// out whole (a short write is continued, an interrupted one retried) or fails with the system's
// reason, and a reader that has gone (EPIPE, with SIGPIPE ignored) is told apart from other
// failures. Nothing is buffered, so nothing is lost at exit.
#pragma once

#include <QIODevice>

namespace kx::cli {

class StandardStream final : public QIODevice {
    Q_OBJECT
public:
    explicit StandardStream(int fd, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    // The last write failed because nobody reads the other end any more.
    bool readerGone() const { return m_readerGone; }
    // Closes the descriptor, which is where some file systems report a failed write; false with
    // errorString() set when that fails.
    bool closeChecked();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    int m_fd;
    bool m_readerGone = false;
};

} // namespace kx::cli
