// The window in the desktop's language: German under LANG=de_DE.UTF-8, the English texts as
// they are under LANG=C (ctest runs this program once in each, naming the language it expects in
// KX_EXPECT_LANGUAGE), and every text the window shows translated.
#include "app/application.h"
#include "app/command_line.h"
#include "program/program_text.h"
#include "support/answers.h"
#include "support/rig.h"
#include "window/help_texts.h"
#include "window/text_box.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

using namespace kxtest;

namespace {

// Every text of the window an operator reads, by where it is: "<objectName>.text",
// "<objectName>.toolTip", menus and their items by their object names, the title and the
// status box.
QMap<QString, QString> textsOf(MainForm &f) {
    QMap<QString, QString> texts;
    auto add = [&](const QString &key, const QString &text) {
        if (!text.isEmpty())
            texts.insert(key, text);
    };
    for (QWidget *w : f.findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        add(name + QStringLiteral(".toolTip"), w->toolTip());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(name + QStringLiteral(".text"), b->text());
        else if (auto *l = qobject_cast<QLabel *>(w))
            add(name + QStringLiteral(".text"), l->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(name + QStringLiteral(".text"), g->title());
        else if (auto *m = qobject_cast<QMenu *>(w))
            add(name + QStringLiteral(".text"), m->title());
    }
    for (QMenu *menu : f.findChildren<QMenu *>())
        for (QAction *a : menu->actions())
            if (!a->objectName().isEmpty())
                add(a->objectName() + QStringLiteral(".text"), a->text());
    add(QStringLiteral("mt.text"), f.mt->text());
    add(QStringLiteral("dsp.text"), kx::textOf(f.dsp));
    return texts;
}

// The text of a Help window, opened from its item.
QString helpText(MainForm &f, const char *item, QString *title = nullptr,
                 QString *closeButton = nullptr) {
    f.findChild<QAction *>(QLatin1String(item))->trigger();
    QTextBrowser *view = nullptr;
    for (auto *dialog : f.findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible() && (view = dialog->findChild<QTextBrowser *>())) {
            if (title)
                *title = dialog->windowTitle();
            if (closeButton)
                *closeButton = dialog->findChild<QDialogButtonBox *>()
                                   ->button(QDialogButtonBox::Close)
                                   ->text();
            const QString text = view->toPlainText();
            dialog->close();
            return text;
        }
    return QString();
}

// A message box's texts as the operator reads them: its text, its informative text, and the
// buttons by their object names.
QStringList boxTexts(QDialog *dialog, const QStringList &buttons) {
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (!box)
        return {QStringLiteral("not a message box")};
    QStringList texts{box->text(), box->informativeText()};
    for (const QString &name : buttons) {
        auto *button = box->findChild<QAbstractButton *>(name);
        texts << (button ? button->text() : QStringLiteral("no button ") + name);
    }
    return texts;
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void windowFollowsTheDesktopLanguage();
    void everyWindowTextIsTranslated();
    void mnemonicsStayApart();
    void hintWithoutAControllerFitsTheWindow();
};

void TranslationsTest::hintWithoutAControllerFitsTheWindow() {
    const QByteArray expect = qgetenv("KX_EXPECT_LANGUAGE");
    if (expect.isEmpty())
        QSKIP("run by ctest under LANG=de_DE.UTF-8 and LANG=C (KX_EXPECT_LANGUAGE=de or C)");
    QCOMPARE(kx::installTranslations(QLocale()), expect == "de");
    Rig rig(false);
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_VERIFY(f.findChild<QLabel *>(QStringLiteral("controllerHint")));
    auto *hint = f.findChild<QLabel *>(QStringLiteral("controllerHint"));
    QVERIFY(hint->isVisible());
    // The status bar's word does not widen the window beyond its designed 725 pixels.
    QVERIFY2(f.width() == 725,
             qPrintable(QStringLiteral("%1 px wide with \"%2\"").arg(f.width()).arg(hint->text())));
}

void TranslationsTest::windowFollowsTheDesktopLanguage() {
    const QByteArray expect = qgetenv("KX_EXPECT_LANGUAGE");
    if (expect.isEmpty())
        QSKIP("run by ctest under LANG=de_DE.UTF-8 and LANG=C (KX_EXPECT_LANGUAGE=de or C)");
    const bool german = expect == "de";
    // As main() does it: the desktop's locale picks the translation.
    QCOMPARE(kx::installTranslations(QLocale()), german);
    kx::setUpApplication();
    Rig rig;
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QMap<QString, QString> texts = textsOf(f);
    struct Expected {
        const char *key, *english, *german;
    };
    const Expected expected[] = {
        {"pgc.text", "&Program", "&Programm"},
        {"otc.text", "&Open a KX file", "KX-Datei ö&ffnen"},
        {"up1.text", "&Upload", "Hoch&laden"},
        {"viewMenu.text", "&View", "&Ansicht"},
        {"timelineAction.text", "Program &timeline", "&Programmablauf"},
        {"statusFile.text", "untitled", "unbenannt"},
        {"helpMenu.text", "&Help", "&Hilfe"},
        {"recentFiles.text", "&Recent files", "&Zuletzt verwendet"},
        {"rn.text", "Test Step", "Testen"},
        // Adds a step to the program: not the word for saving a file.
        {"Command7.text", "Save Step", "Anfügen"},
        {"Command6.text", "Run File", "Abspielen"},
        {"stp.text", "Stop", "Stopp"},
        {"Label1.text", "Power", "Leistung"},
        {"Label4.text", "Maxium run time", "Maximale Laufzeit"},
        {"MK2.text", "Channel 3 ON", "Kanal 3 EIN"},
        {"mt.text", "10 minutes", "10 Minuten"},
        {"dsp.text", " USB Controller Connected \r\n", " USB-Controller verbunden \r\n"},
    };
    for (const Expected &e : expected)
        QCOMPARE(texts.value(QLatin1String(e.key)),
                 QString::fromUtf8(german ? e.german : e.english));
    QCOMPARE(f.windowTitle(), MainForm::Caption);

    // Every caption inside its own space, in both languages: a button's within the button, a
    // label's within the part of it that no other label covers.
    for (QAbstractButton *b : f.findChildren<QAbstractButton *>()) {
        if (b->text().isEmpty() || b->objectName().isEmpty() || !b->isVisibleTo(&f) ||
            !qobject_cast<QPushButton *>(b))
            continue;
        const int needed = b->fontMetrics().horizontalAdvance(kx::withoutMnemonic(b->text()));
        QVERIFY2(needed + 4 <= b->width(), qPrintable(QStringLiteral("%1 \"%2\": %3 of %4 pixels")
                                                          .arg(b->objectName(), b->text())
                                                          .arg(needed)
                                                          .arg(b->width())));
    }
    // A label's text, where it is drawn: inside its place, clear of every other label's text.
    const QList<QLabel *> labels = f.eprom->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    QMap<QLabel *, QRect> used;
    for (QLabel *l : labels) {
        const QRect inside = l->contentsRect().translated(l->pos());
        used[l] = l->fontMetrics().boundingRect(inside, Qt::TextWordWrap | int(l->alignment()),
                                                l->text());
        QVERIFY2(used[l].height() <= inside.height(),
                 qPrintable(l->objectName() + QStringLiteral(": taller than its place")));
    }
    // A text ends before the separator lines do, and a few pixels from the next label's.
    for (QLabel *l : labels) {
        QVERIFY2(used[l].right() <= f.Line1->geometry().right(),
                 qPrintable(QStringLiteral("%1 runs past the separator: %2 against %3")
                                .arg(l->objectName())
                                .arg(used[l].right())
                                .arg(f.Line1->geometry().right())));
        for (QLabel *other : labels)
            QVERIFY2(other == l || !used[l].adjusted(-3, 0, 3, 0).intersects(used[other]),
                     qPrintable(QStringLiteral("%1 runs into %2: %3 pixels wide")
                                    .arg(l->objectName(), other->objectName())
                                    .arg(used[l].width())));
    }

    // A reply's line, and a message box's text.
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    QTRY_COMPARE(kx::textOf(f.dsp),
                 german ? QString::fromUtf8(" USB-Controller verbunden \r\n Gesamtlaufzeit gesetzt")
                        : QStringLiteral(" USB Controller Connected \r\n Master Time Set"));

    // The Help menu's windows, down to Qt's own button texts.
    QString title, close;
    const QString about = helpText(f, "helpAbout", &title, &close);
    QCOMPARE(title,
             german ? QString::fromUtf8("Über kxcontrol") : QStringLiteral("About kxcontrol"));
    QCOMPARE(close, german ? QString::fromUtf8("Schließen") : QStringLiteral("Close"));
    QVERIFY2(about.contains(german ? QString::fromUtf8("Proprietär: alle Rechte vorbehalten.")
                                   : QStringLiteral("Proprietary: all rights reserved.")),
             qPrintable(about));
    const QString keys = helpText(f, "helpKeys");
    QVERIFY2(keys.contains(german ? QString::fromUtf8("KX-Datei öffnen")
                                  : QStringLiteral("Open a KX file")),
             qPrintable(keys));
    QVERIFY2(keys.contains(german ? QStringLiteral("Strg+O") : QStringLiteral("Ctrl+O")),
             qPrintable(keys));

    // The questions: the check before sending, then the unsaved program on closing.
    kx::setTextOf(f.prg,
                  kx::ProgramTitleLine + QStringLiteral("\r\n") + kx::ProgramHeadingLine +
                      QStringLiteral("\r\n001  :   5       :    10  :   0 :   20   :  1111"));
    QStringList sendCheck, unsaved;
    {
        Answers answers;
        answers.on(QStringLiteral("sendCheck"), [&](QDialog *d) {
            sendCheck = boxTexts(d, {QStringLiteral("sendAnyway"), QStringLiteral("dontSend")});
            // The step lines unwrapped, in a fixed-width face, in either language.
            auto *lines = d->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
            QVERIFY(lines);
            QVERIFY(!lines->wordWrap());
            QVERIFY(QFontInfo(lines->font()).fixedPitch());
            QVERIFY2(lines->width() >= lines->fontMetrics().horizontalAdvance(lines->text()),
                     qPrintable(QString::number(lines->width())));
            press(QStringLiteral("dontSend"))(d);
        });
        answers.on(QStringLiteral("unsavedProgram"), [&](QDialog *d) {
            unsaved = boxTexts(d, {QStringLiteral("saveProgram"), QStringLiteral("discardProgram"),
                                   QStringLiteral("keepProgram")});
            press(QStringLiteral("keepProgram"))(d);
        });
        QTest::mouseClick(f.Command6, Qt::LeftButton);
        QVERIFY(!f.close());
        QCOMPARE(answers.unanswered, QStringList());
    }
    const QString badLine = QStringLiteral("001  :   5       :    10  :   0 :   20   :  1111");
    const QStringList sendCheckExpected =
        german ? QStringList{QString::fromUtf8("Diese Zeilen des Programms würden übergangen oder "
                                               "mit einem Wert außerhalb des Bereichs gesendet:"),
                             QString::fromUtf8("Zeile 3 (Leistung außerhalb des Bereichs): ") +
                                 badLine,
                             QStringLiteral("Trotzdem senden"), QStringLiteral("Abbrechen")}
               : QStringList{QStringLiteral("These lines of the program would be passed over or "
                                            "sent with a value out of range:"),
                             QStringLiteral("Line 3 (power out of range): ") + badLine,
                             QStringLiteral("Send anyway"), QStringLiteral("Cancel")};
    QCOMPARE(sendCheck, sendCheckExpected);
    const QStringList unsavedExpected =
        german
            ? QStringList{QString::fromUtf8("Das Programm vor dem Schließen speichern?"),
                          QStringLiteral("Das Programm wurde nicht gespeichert."),
                          QStringLiteral("Speichern"), QStringLiteral("Verwerfen"),
                          QStringLiteral("Abbrechen")}
            : QStringList{QStringLiteral("Save the program before closing?"),
                          QStringLiteral("The program has not been saved."), QStringLiteral("Save"),
                          QStringLiteral("Discard"), QStringLiteral("Cancel")};
    QCOMPARE(unsaved, unsavedExpected);

    // The command line's help.
    const kx::CommandLine help = kx::readCommandLine({QStringLiteral("kxcontrol"), "--help"});
    QVERIFY2(help.text.startsWith(german ? QStringLiteral("Aufruf: kxcontrol [Optionen] [DATEI]\n")
                                         : QStringLiteral("Usage: kxcontrol [options] [FILE]\n")),
             qPrintable(help.text));
    // Wrapped for a terminal in either language.
    for (const QString &line : help.text.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 79, qPrintable(line));
    kx::installTranslations(QLocale::c());
}

void TranslationsTest::everyWindowTextIsTranslated() {
    // The same window in English and in German: each text the operator reads differs, but for
    // numbers ("25%", "101"), which read the same in both.
    QMap<QString, QString> english, german;
    QVERIFY(!kx::installTranslations(QLocale::c()));
    {
        Rig rig;
        english = textsOf(*rig.form);
    }
    QVERIFY(kx::installTranslations(QLocale(QLocale::German, QLocale::Germany)));
    {
        Rig rig;
        german = textsOf(*rig.form);
        rig.form->setSimulated(true);
        QCOMPARE(rig.form->windowTitle(),
                 MainForm::Caption + QString::fromUtf8(" (simulierter Controller)"));
    }
    kx::installTranslations(QLocale::c());
    QCOMPARE(german.keys(), english.keys());
    QVERIFY2(english.size() >= 60, qPrintable(QStringList(english.keys()).join(QLatin1Char(' '))));
    QStringList same;
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        if (german.value(it.key()) == it.value() &&
            it.value().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            same << it.key() + QStringLiteral(": ") + it.value();
    QVERIFY2(same.isEmpty(), qPrintable(same.join(QLatin1Char('\n'))));
}

void TranslationsTest::mnemonicsStayApart() {
    // In German too, no two menus of the bar and no two items of one menu share a letter.
    QVERIFY(kx::installTranslations(QLocale(QLocale::German, QLocale::Germany)));
    Rig rig;
    QList<QList<QAction *>> groups{rig.form->menuBar()->actions()};
    for (QMenu *menu : rig.form->findChildren<QMenu *>())
        groups << menu->actions();
    for (const QList<QAction *> &group : groups) {
        QStringList seen;
        for (QAction *a : group) {
            if (a->isSeparator())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            QVERIFY2(!key.isEmpty(), qPrintable(a->text()));
            const QString letter = key.toString(QKeySequence::PortableText).toLower();
            QVERIFY2(!seen.contains(letter), qPrintable(a->text()));
            seen << letter;
        }
    }
    kx::installTranslations(QLocale::c());
}

QTEST_MAIN(TranslationsTest)
#include "test_translations.moc"
