// Answers the window's questions the moment each is shown. An application-wide filter sees a
// message box or dialog being shown and queues its answer, which then runs inside the box's own
// event loop: nothing polls, so the answer comes at once, also while a run waits for a reply.
#pragma once

#include "dialog_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

namespace kxtest {

using Answer = std::function<void(QDialog *)>;

// What answers a box or dialog marks it with, so that UnexpectedDialogs leaves it alone.
inline void markAnswered(QWidget *dialog) {
    dialog->setProperty("kxtestAnswered", true);
}

// Fails the running test the moment a modal box or dialog is shown that nothing in the test
// answers (Answers, MessageBoxCatcher, ModalAnswerer), with what it shows, and closes it, so that
// the test goes on to its own checks instead of waiting on the box until its time-out. A wait
// on the window that is in progress (Rig::waitForCommandEnd) ends at once.
class UnexpectedDialogs : public QObject {
public:
    UnexpectedDialogs() { qApp->installEventFilter(this); }
    ~UnexpectedDialogs() override { qApp->removeEventFilter(this); }
    UnexpectedDialogs(const UnexpectedDialogs &) = delete;
    UnexpectedDialogs &operator=(const UnexpectedDialogs &) = delete;

    // What was shown unanswered, in order.
    QStringList seen;
    // Quit when an unexpected box is seen.
    QEventLoop *waiting = nullptr;
    // ModalAnswerers alive: the next modal window is theirs.
    static int &answerers() {
        static int n = 0;
        return n;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isWindow() || !w->isModal() || !qobject_cast<QDialog *>(w))
            return false;
        // Looked at once every event filter has seen the box and the answers are queued.
        QPointer<QWidget> shown(w);
        QTimer::singleShot(0, this, [this, shown] {
            if (!shown || !shown->isVisible() || shown->property("kxtestAnswered").toBool() ||
                answerers() > 0)
                return;
            const QString what = describeDialog(shown);
            seen << what;
            markAnswered(shown);
            qobject_cast<QDialog *>(shown.data())->reject();
            if (waiting)
                waiting->quit();
            QTest::qFail(qPrintable(QStringLiteral("unexpected modal window: ") + what), __FILE__,
                         __LINE__);
        });
        return false;
    }
};

class Answers : public QObject {
public:
    // With rejectOthers, a modal box or dialog without an answer is recorded and rejected, so
    // that no test hangs on it; without, it is left to whatever else answers it.
    explicit Answers(bool rejectOthers = true) : m_rejectOthers(rejectOthers) {
        qApp->installEventFilter(this);
    }
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;

    // How to answer the box or dialog with this object name, each time it is shown.
    Answers &on(const QString &name, Answer answer) {
        m_answers[name] = std::move(answer);
        return *this;
    }

    // What was shown, in order: the object name, or the text of a box that has none.
    QStringList asked;
    // The text of each message box, its informative text on a line of its own.
    QStringList texts;
    // Boxes and dialogs shown that had no answer here.
    QStringList unanswered;

    int count(const QString &name) const { return static_cast<int>(asked.count(name)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        QString name = dialog->objectName();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            QString text = box->text();
            if (!box->informativeText().isEmpty())
                text += QLatin1Char('\n') + box->informativeText();
            texts << text;
            if (name.isEmpty())
                name = box->text();
        }
        asked << name;
        const auto found = m_answers.find(dialog->objectName());
        Answer answer;
        if (found != m_answers.end()) {
            answer = found->second;
        } else {
            unanswered << name;
            if (!m_rejectOthers || !dialog->isModal())
                return false;
            answer = [](QDialog *d) { d->reject(); };
        }
        markAnswered(dialog);
        QTimer::singleShot(0, dialog, [answer, dialog] { answer(dialog); });
        return false;
    }

private:
    std::map<QString, Answer> m_answers;
    bool m_rejectOthers;
};

// Clicks the button of that object name.
inline Answer press(const QString &button) {
    return [button](QDialog *d) {
        if (auto *b = d->findChild<QAbstractButton *>(button))
            b->click();
        else
            d->reject();
    };
}

// Closes a message box with its OK button.
inline Answer pressOk() {
    return [](QDialog *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        if (QAbstractButton *ok = box ? box->button(QMessageBox::Ok) : nullptr)
            ok->click();
        else
            d->reject();
    };
}

// Types path into a file dialog's name field and presses Return; an empty path cancels it.
inline Answer chooseFile(const QString &path) {
    return [path](QDialog *d) {
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (path.isEmpty() || !name) {
            d->reject();
            return;
        }
        // Answered as it is shown, before the name field has the focus that would make typing
        // clear what an earlier use left selected in the list.
        if (auto *fd = qobject_cast<QFileDialog *>(d))
            fd->selectFile(path);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

// Triggers Open or Save and answers the file dialog with path, as the operator types it. When
// the dialog does not take the name (a folder: it shows that folder instead) it is cancelled.
// Message boxes that follow are left to a BoxCloser. Open asks first whether to save a program
// that differs from its file: that is answered with Discard; Save asks whether to replace a
// file that exists: that is answered with Replace. Returns whether the dialog took the name.
inline bool chooseFileFor(QAction *action, const QString &path) {
    bool took = false;
    QObject scope; // ends the connections below with this call
    Answers answers(false);
    answers.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
    answers.on(QStringLiteral("replaceFile"), press(QStringLiteral("replaceFileYes")));
    answers.on(QStringLiteral("CommonDialog1"), [&](QDialog *fd) {
        auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QObject::connect(fd, &QDialog::accepted, &scope, [&] { took = true; });
        // Answered as it is shown, before the name field has the focus that would make typing
        // clear what an earlier use left selected in the list.
        qobject_cast<QFileDialog *>(fd)->selectFile(path);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
        QTimer::singleShot(200, &scope, [fd] {
            if (fd->isVisible())
                fd->reject();
        });
    });
    action->trigger();
    return took;
}

} // namespace kxtest
