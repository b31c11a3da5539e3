// The program editor: the step line and how it is read back, the line reader, Save Step and
// Clear, and opening and saving program files through the real dialogs.
#include "program/latin1_check.h"
#include "program/line_reader.h"
#include "program/program_check.h"
#include "program/program_text.h"
#include "program/step_line.h"
#include "support/answers.h"
#include "support/rig.h"
#include "window/text_box.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

using namespace kxtest;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

using Field = std::optional<int>;

Field asField(std::optional<std::uint8_t> v) {
    return v ? Field(*v) : std::nullopt;
}

kx::Settings settingsOf(int power, int seconds, int direction, int frequency,
                        std::array<bool, 4> channels) {
    kx::Settings s;
    s.powerCode = power;
    s.seconds = seconds;
    s.direction = direction;
    s.frequency = frequency;
    s.channels = channels;
    return s;
}

const QString Title = QStringLiteral("                    Program Space     ");
const QString Heading = QStringLiteral("Step : Power : Time : Dir : FRQ : Mask");
const QString Cleared = Title + QStringLiteral("\r\n") + Heading;
const QString StepLimitText =
    QStringLiteral(" You Have reached the Maxium number of program steps");

// How the file dialog stood when it was shown.
struct DialogSeen {
    bool shown = false;
    QString title;
    QStringList filters;
    QString defaultSuffix;
    QString fileName; // the name field as the operator first sees it
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString selectedFilter;
};

// A message box as it was shown.
struct BoxSeen {
    int count = 0;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Records a message box and closes it with its OK button (or, lacking one, closes it).
void answerBox(QWidget *modal, BoxSeen &seen) {
    ++seen.count;
    seen.caption = modal->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
            ok->click();
            return;
        }
    }
    modal->close();
}

struct Outcome {
    DialogSeen dialog;
    BoxSeen box;          // what followed the dialog
    int replaceAsked = 0; // times Save asked whether to replace a file, answered Replace
};

// Triggers a file action and answers its dialog: types path into the name field and presses
// Return, or cancels when path is empty. afterDialog runs once the dialog has closed, before
// the action goes on. A message box that follows the dialog is recorded and closed, or handed
// to answerNext when one is given. Open asks first whether to save a program that differs from
// its file: that is answered with Discard.
Outcome runFileAction(Rig &rig, QAction *action, const QString &path,
                      const std::function<void()> &afterDialog = {},
                      const std::function<void(QWidget *)> &answerNext = {}) {
    Outcome out;
    QFileDialog *dialog = rig.form->CommonDialog1;
    QObject hook;
    if (afterDialog)
        QObject::connect(dialog, &QDialog::finished, &hook, [&] { afterDialog(); });
    Answers answers;
    answers.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
    answers.on(QStringLiteral("CommonDialog1"), [&](QDialog *modal) {
        auto *fd = qobject_cast<QFileDialog *>(modal);
        out.dialog.shown = true;
        out.dialog.title = fd->windowTitle();
        out.dialog.filters = fd->nameFilters();
        out.dialog.selectedFilter = fd->selectedNameFilter();
        out.dialog.defaultSuffix = fd->defaultSuffix();
        out.dialog.mode = fd->acceptMode();
        auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        out.dialog.fileName = name ? name->text() : QStringLiteral("<no name field>");
        chooseFile(path)(fd);
    });
    const Answer following = [&](QDialog *modal) {
        if (answerNext)
            answerNext(modal);
        else
            answerBox(modal, out.box);
    };
    answers.on(QString(), following);
    answers.on(QStringLiteral("unwritableCharacters"), following);
    answers.on(QStringLiteral("replaceFile"), [&](QDialog *modal) {
        ++out.replaceAsked;
        press(QStringLiteral("replaceFileYes"))(modal);
    });
    action->trigger();
    return out;
}

// Clicks a button whose click may show a message box, which is recorded and closed.
BoxSeen clickAnswering(QAbstractButton *button) {
    BoxSeen seen;
    ModalAnswerer answerer([&](QWidget *m) { answerBox(m, seen); }, 2000);
    button->click();
    return seen;
}

QByteArray contentsOf(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString fixture(const char *name) {
    return qEnvironmentVariable("KX_TEST_DATA") + QLatin1Char('/') + QLatin1String(name);
}

// Types text into w key by key, each key carrying its character, as a keyboard layout with
// those characters sends them.
void typeInto(QWidget *w, const QString &text) {
    for (const QChar c : text) {
        const auto key = c == QLatin1Char(' ') ? Qt::Key_Space
                         : c.isLetterOrNumber() && c.unicode() < 0x80
                             ? static_cast<Qt::Key>(c.toUpper().unicode())
                             : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
    }
}

QStringList entriesOf(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void formatStepLine_data();
    void formatStepLine();
    void everyPanelSettingGivesA48CharacterLine();
    void formattedLinesDecodeToTheirSettings();

    void decodeStepLine_data();
    void decodeStepLine();
    void readNumber_data();
    void readNumber();
    void mask_data();
    void mask();

    void readLines_data();
    void readLines();

    void programTextQueries_data();
    void programTextQueries();
    void checkProgram_data();
    void checkProgram();
    void problemListIsCutShort();

    void clearGivesTitleAndHeading();
    void clearCanBeUndone_data();
    void clearCanBeUndone();
    void firstSaveStepAfterStartUp();
    void saveStepReadsThePanel_data();
    void saveStepReadsThePanel();
    void stepLimit();

    void dialogsAndCancel_data();
    void dialogsAndCancel();
    void saveThenOpen();
    void openFiles_data();
    void openFiles();
    void highBytesRoundTrip();
    void openFailureKeepsTheProgram_data();
    void openFailureKeepsTheProgram();
    void saveFailureIsReported_data();
    void saveFailureIsReported();

    void unwritableCharacters_data();
    void unwritableCharacters();
    void saveAsksAboutUnwritableCharacters_data();
    void saveAsksAboutUnwritableCharacters();
    void openShowsFilesWithoutTheSuffix();
    void fileDialogLeavesNothingOnTheScreen();
};

void ProgramTest::formatStepLine_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<kx::Settings>("settings");
    QTest::addColumn<QString>("line");

    QTest::newRow("first step, 25 %, 10 s, cw, 20 Hz, all channels")
        << 1 << settingsOf(1, 10, 0, 20, {true, true, true, true})
        << "001  :   1       :    10  :   0 :   20   :  1111";
    QTest::newRow("step 7, 100 %, 45 s, ccw, 1 Hz, channel 3")
        << 7 << settingsOf(4, 45, 1, 1, {false, false, true, false})
        << "007  :   4       :    45  :   1 :   01   :  0010";
    QTest::newRow("start-up settings: 5 s")
        << 1 << kx::Settings{} << "001  :   1       :    05  :   0 :   20   :  1111";
    QTest::newRow("channel 1 alone") << 12 << settingsOf(2, 1, 0, 40, {true, false, false, false})
                                     << "012  :   2       :    01  :   0 :   40   :  1000";
    QTest::newRow("channels 2 and 4") << 99 << settingsOf(3, 30, 1, 13, {false, true, false, true})
                                      << "099  :   3       :    30  :   1 :   13   :  0101";
    QTest::newRow("no channel") << 100 << settingsOf(1, 9, 0, 7, {false, false, false, false})
                                << "100  :   1       :    09  :   0 :   07   :  0000";
    QTest::newRow("last step changes nothing") << 1 << [] {
        kx::Settings s = settingsOf(1, 10, 0, 20, {true, true, true, true});
        s.lastStep = true;
        s.loop = true;
        return s;
    }() << "001  :   1       :    10  :   0 :   20   :  1111";
}

void ProgramTest::formatStepLine() {
    QFETCH(int, step);
    QFETCH(kx::Settings, settings);
    QFETCH(QString, line);
    QCOMPARE(kx::formatStepLine(step, settings), line);
}

void ProgramTest::everyPanelSettingGivesA48CharacterLine() {
    // Every value the panel can hold, at the step numbers of the editor's range.
    for (int power = 1; power <= 4; ++power)
        for (int direction = 0; direction <= 1; ++direction)
            for (int seconds = 1; seconds <= 45; ++seconds)
                for (int frequency = 1; frequency <= 40; ++frequency)
                    for (int step : {1, 10, 100}) {
                        const QString line = kx::formatStepLine(
                            step, settingsOf(power, seconds, direction, frequency,
                                             {seconds % 2 == 0, frequency % 2 == 0, power % 2 == 0,
                                              direction == 1}));
                        if (line.size() != 48)
                            QFAIL(qPrintable(QStringLiteral("%1 characters: \"%2\"")
                                                 .arg(line.size())
                                                 .arg(line)));
                    }
}

void ProgramTest::formattedLinesDecodeToTheirSettings() {
    // What Save Step writes, the runner reads back as the same settings.
    for (int power = 1; power <= 4; ++power)
        for (int direction = 0; direction <= 1; ++direction)
            for (int seconds = 1; seconds <= 45; ++seconds)
                for (int frequency = 1; frequency <= 40; ++frequency) {
                    const std::array<bool, 4> channels{seconds % 2 == 0, frequency % 3 == 0,
                                                       power % 2 == 0, direction == 1};
                    const kx::DecodedStep d = kx::decodeStepLine(kx::formatStepLine(
                        seconds, settingsOf(power, seconds, direction, frequency, channels)));
                    int mask = 1;
                    for (int k = 0; k < 4; ++k)
                        mask |= channels[k] ? 1 << (k + 1) : 0;
                    const bool same = d.wellFormed && d.power == power && d.time == seconds &&
                                      d.direction == direction && d.frequency == frequency &&
                                      d.mask == mask;
                    if (!same)
                        QFAIL(qPrintable(QStringLiteral("%1 %2 %3 %4")
                                             .arg(power)
                                             .arg(seconds)
                                             .arg(direction)
                                             .arg(frequency)));
                }
}

void ProgramTest::decodeStepLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<Field>("power");
    QTest::addColumn<Field>("time");
    QTest::addColumn<Field>("direction");
    QTest::addColumn<Field>("frequency");
    QTest::addColumn<int>("mask");
    const Field none;

    QTest::newRow("as written") << "001  :   1       :    10  :   0 :   20   :  1111" << true
                                << Field(1) << Field(10) << Field(0) << Field(20) << 0x1F;
    QTest::newRow("step 7") << "007  :   4       :    45  :   1 :   01   :  0010" << true
                            << Field(4) << Field(45) << Field(1) << Field(1) << 0x09;
    QTest::newRow("no blanks") << "1:2:3:1:40:1000" << true << Field(2) << Field(3) << Field(1)
                               << Field(40) << 0x03;
    QTest::newRow("extra blanks and tabs")
        << "  003 :\t  2   \t:      7     :1:    9 :     0101    " << true << Field(2) << Field(7)
        << Field(1) << Field(9) << 0x15;
    QTest::newRow("step field is not read")
        << "abc:1:2:0:3:0000" << true << Field(1) << Field(2) << Field(0) << Field(3) << 0x01;
    QTest::newRow("300 is not converted")
        << "001  :   1       :    300  :   0 :   20   :  1111" << true << Field(1) << none
        << Field(0) << Field(20) << 0x1F;
    QTest::newRow("negative is not converted")
        << "001  :  -1       :    10  :   0 :   20   :  1111" << true << none << Field(10)
        << Field(0) << Field(20) << 0x1F;
    QTest::newRow("halves to even") << "001 : 2.5 : 3.5 : 0.5 : 254.5 : 1111" << true << Field(2)
                                    << Field(4) << Field(0) << Field(254) << 0x1F;
    QTest::newRow("255.5 rounds out of range") << "1:255.5:255.4999:1.5:1.4999:1111" << true << none
                                               << Field(255) << Field(2) << Field(1) << 0x1F;
    QTest::newRow("empty fields read as 0")
        << "::::: " << true << Field(0) << Field(0) << Field(0) << Field(0) << 0x01;
    QTest::newRow("text fields read as 0") << "001: one : ten : cw : Hz : 1111" << true << Field(0)
                                           << Field(0) << Field(0) << Field(0) << 0x1F;
    QTest::newRow("mask missing after five colons")
        << "001:1:10:0:20:" << true << Field(1) << Field(10) << Field(0) << Field(20) << 0x01;
    QTest::newRow("colons in the mask field")
        << "001:1:10:0:20:1:1:1" << true << Field(1) << Field(10) << Field(0) << Field(20) << 0x0B;
    // Fewer than five colons: the fields the line reaches are read, the others are not there.
    QTest::newRow("four colons") << "001:1:10:0:20" << false << Field(1) << Field(10) << Field(0)
                                 << Field(20) << 0x01;
    QTest::newRow("two colons: time is the rest")
        << "001:4:12" << false << Field(4) << Field(12) << none << none << 0x01;
    QTest::newRow("no colons") << "001  1  10  0  20  1111" << false << none << none << none << none
                               << 0x01;
    QTest::newRow("empty line") << "" << false << none << none << none << none << 0x01;
    QTest::newRow("heading line") << "Step : Power : Time : Dir : FRQ : Mask" << true << Field(0)
                                  << Field(0) << Field(0) << Field(0) << 0x01;
    QTest::newRow("title line") << "                    Program Space     " << false << none << none
                                << none << none << 0x01;
}

void ProgramTest::decodeStepLine() {
    QFETCH(QString, line);
    QFETCH(bool, wellFormed);
    QFETCH(Field, power);
    QFETCH(Field, time);
    QFETCH(Field, direction);
    QFETCH(Field, frequency);
    QFETCH(int, mask);

    const kx::DecodedStep d = kx::decodeStepLine(line);
    QCOMPARE(d.wellFormed, wellFormed);
    QCOMPARE(asField(d.power), power);
    QCOMPARE(asField(d.time), time);
    QCOMPARE(asField(d.direction), direction);
    QCOMPARE(asField(d.frequency), frequency);
    QCOMPARE(int(d.mask), mask);
}

void ProgramTest::readNumber_data() {
    // One numeric field (the Time field) in a line that is otherwise as written.
    QTest::addColumn<QString>("field");
    QTest::addColumn<Field>("value");
    const Field none;

    QTest::newRow("plain") << "45" << Field(45);
    QTest::newRow("leading zeros") << "0000000000000000000000007" << Field(7);
    QTest::newRow("zero") << "0" << Field(0);
    QTest::newRow("255") << "255" << Field(255);
    QTest::newRow("256") << "256" << none;
    QTest::newRow("1000") << "1000" << none;
    QTest::newRow("many digits") << "123456789012345678901234567890" << none;
    QTest::newRow("blanks inside") << "1 2" << Field(12);
    QTest::newRow("blanks inside, past 255") << "2 5 6" << none;
    QTest::newRow("plus sign") << "+7" << Field(7);
    QTest::newRow("sign then blank") << "- 0" << Field(0);
    QTest::newRow("negative rounding to zero") << "-0.5" << Field(0);
    QTest::newRow("negative beyond the half") << "-0.51" << none;
    QTest::newRow("-1") << "-1" << none;
    QTest::newRow("second sign ends the number") << "12-3" << Field(12);
    QTest::newRow("double sign") << "--5" << Field(0);
    QTest::newRow("letters end the number") << "12abc" << Field(12);
    QTest::newRow("unit after the number") << "20 Hz" << Field(20);
    QTest::newRow("starts with a letter") << "x12" << Field(0);
    QTest::newRow("point first") << ".6" << Field(1);
    // Zeros before the first other digit carry nothing, but those after the point still place it.
    QTest::newRow("zeros after the point, exponent") << "0.06e2" << Field(6);
    QTest::newRow("zeros either side of the point") << "00.0251e2" << Field(3);
    QTest::newRow("zeros to a half, to even") << "000.50" << Field(0);
    QTest::newRow("zeros only, with a point") << "00.000" << Field(0);
    QTest::newRow("point last") << "7." << Field(7);
    QTest::newRow("point alone") << "." << Field(0);
    QTest::newRow("sign alone") << "-" << Field(0);
    QTest::newRow("second point ends the number") << "2.5.9" << Field(2);
    QTest::newRow("comma is no decimal point") << "2,9" << Field(2);
    QTest::newRow("2.5 to even") << "2.5" << Field(2);
    QTest::newRow("3.5 to even") << "3.5" << Field(4);
    QTest::newRow("just above a half") << "2.5000000000000000000001" << Field(3);
    QTest::newRow("just below a half") << "3.4999999999999999999999" << Field(3);
    QTest::newRow("half with trailing zeros") << "6.50000" << Field(6);
    QTest::newRow("exponent") << "1e2" << Field(100);
    QTest::newRow("capital exponent, sign") << "25E+1" << Field(250);
    QTest::newRow("negative exponent") << "455e-1" << Field(46);
    QTest::newRow("exponent to a half") << "25e-1" << Field(2);
    QTest::newRow("exponent past 255") << "1e3" << none;
    QTest::newRow("huge exponent") << "1e99999999999" << none;
    QTest::newRow("tiny value") << "5e-99999999999" << Field(0);
    QTest::newRow("e without digits") << "12e" << Field(12);
    QTest::newRow("e and sign without digits") << "12e-x" << Field(12);
    QTest::newRow("exponent with blanks") << "1 e 2" << Field(100);
    QTest::newRow("exponent of zero") << "0e5" << Field(0);
    QTest::newRow("exponent alone") << "e5" << Field(0);
    QTest::newRow("hexadecimal is not read") << "0x10" << Field(0);
}

void ProgramTest::readNumber() {
    QFETCH(QString, field);
    QFETCH(Field, value);
    const QString line =
        QStringLiteral("001  :   1       :  %1  :   0 :   20   :  1111").arg(field);
    const kx::DecodedStep d = kx::decodeStepLine(line);
    QVERIFY(d.wellFormed);
    QCOMPARE(asField(d.time), value);
    // The neighbours are not disturbed by what the field holds.
    QCOMPARE(asField(d.power), Field(1));
    QCOMPARE(asField(d.direction), Field(0));
}

void ProgramTest::mask_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("mask");
    QTest::newRow("1111") << "1111" << 31;
    QTest::newRow("1000") << "1000" << 3;
    QTest::newRow("0101") << "0101" << 21;
    QTest::newRow("0000") << "0000" << 1;
    QTest::newRow("0010") << "0010" << 9;
    QTest::newRow("blanks around") << "   0001   " << 17;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("blanks only") << "    " << 1;
    QTest::newRow("short") << "11" << 7;
    QTest::newRow("after the fourth is ignored") << "000011111" << 1;
    QTest::newRow("other characters count as off") << "1x2y" << 3;
    QTest::newRow("other ones and digits") << "2I1l" << 9;
    QTest::newRow("blank inside is a character") << "1 11" << 27;
}

void ProgramTest::mask() {
    QFETCH(QString, field);
    QFETCH(int, mask);
    const kx::DecodedStep d =
        kx::decodeStepLine(QStringLiteral("001  :   1       :    10  :   0 :   20   :") + field);
    QVERIFY(d.wellFormed);
    QCOMPARE(int(d.mask), mask);
}

void ProgramTest::readLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line, no end") << "a" << QStringList{"a"};
    QTest::newRow("CR LF at the end") << "a\r\n" << QStringList{"a"};
    QTest::newRow("empty line at the end") << "a\r\n\r\n" << QStringList{"a", ""};
    QTest::newRow("CR LF between") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("LF alone") << "a\nb\n" << QStringList{"a", "b"};
    QTest::newRow("CR alone") << "a\rb\r" << QStringList{"a", "b"};
    QTest::newRow("LF CR is two ends") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("CR CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("mixed") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("terminator alone") << "\r\n" << QStringList{""};
    QTest::newRow("lone CR at the end") << "\r" << QStringList{""};
    QTest::newRow("empty lines first") << "\n\nx" << QStringList{"", "", "x"};
    QTest::newRow("blanks are kept") << "  a  \r\n  " << QStringList{"  a  ", "  "};
}

void ProgramTest::readLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(kx::readLines(text), lines);
}

void ProgramTest::programTextQueries_data() {
    QTest::addColumn<QStringList>("steps"); // the lines after the title and the heading
    QTest::addColumn<bool>("holdsSteps");
    QTest::addColumn<int>("lastStep");
    QTest::newRow("title and heading only") << QStringList{} << false << 0;
    QTest::newRow("blank lines only") << QStringList{"", "   ", "\t"} << false << 0;
    QTest::newRow("two steps") << QStringList{"001 : 1 : 10 : 0 : 20 : 1111",
                                              "002 : 1 : 10 : 0 : 20 : 1111"}
                               << true << 2;
    QTest::newRow("a note after the last step")
        << QStringList{"007 : 1 : 10 : 0 : 20 : 1111", "a note"} << true << 7;
    QTest::newRow("a step field that is not a number is passed over")
        << QStringList{"012 : 1 : 10 : 0 : 20 : 1111", "x12 : 1 : 10 : 0 : 20 : 1111"} << true
        << 12;
    QTest::newRow("a line of fewer fields is not a step")
        << QStringList{"003 : 1 : 10 : 0 : 20 : 1111", "009 : 1 : 10 : 0 : 20"} << true << 3;
    QTest::newRow("text in place of steps") << QStringList{"just a note"} << true << 0;
}

void ProgramTest::programTextQueries() {
    QFETCH(QStringList, steps);
    QFETCH(bool, holdsSteps);
    QFETCH(int, lastStep);
    const QString text = (QStringList{Title, Heading} + steps).join(QStringLiteral("\r\n"));
    QCOMPARE(kx::holdsSteps(text), holdsSteps);
    QCOMPARE(kx::lastStepNumber(text), lastStep);
}

void ProgramTest::checkProgram_data() {
    QTest::addColumn<QStringList>("steps"); // the lines after the title and the heading
    QTest::addColumn<QStringList>("listed");
    const QString good = QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111");
    QTest::newRow("clean") << QStringList{good, "002 : 4 : 45 : 1 : 40 : 0000",
                                          "003 : 1 : 1 : 0 : 1 : 1010"}
                           << QStringList{};
    QTest::newRow("blank lines carry no step") << QStringList{"", good, "   ", ""} << QStringList{};
    QTest::newRow("rounded into range")
        << QStringList{"001 : 1.5 : 44.6 : 0.4 : 39.5 : 1111"} << QStringList{};
    QTest::newRow("short line")
        << QStringList{good, "002 : 1 : 10 : 0 : 20"}
        << QStringList{"Line 4 (too few fields, passed over): 002 : 1 : 10 : 0 : 20"};
    QTest::newRow("a note") << QStringList{"just a note"}
                            << QStringList{"Line 3 (too few fields, passed over): just a note"};
    QTest::newRow("power 0") << QStringList{"001 : 0 : 10 : 0 : 20 : 1111"}
                             << QStringList{
                                    "Line 3 (power out of range): 001 : 0 : 10 : 0 : 20 : 1111"};
    QTest::newRow("power 5") << QStringList{"001 : 5 : 10 : 0 : 20 : 1111"}
                             << QStringList{
                                    "Line 3 (power out of range): 001 : 5 : 10 : 0 : 20 : 1111"};
    QTest::newRow("power not a number")
        << QStringList{"001 : one : 10 : 0 : 20 : 1111"}
        << QStringList{"Line 3 (power out of range): 001 : one : 10 : 0 : 20 : 1111"};
    QTest::newRow("time 0") << QStringList{"001 : 1 : 0 : 0 : 20 : 1111"}
                            << QStringList{
                                   "Line 3 (time out of range): 001 : 1 : 0 : 0 : 20 : 1111"};
    QTest::newRow("time 46") << QStringList{"001 : 1 : 46 : 0 : 20 : 1111"}
                             << QStringList{
                                    "Line 3 (time out of range): 001 : 1 : 46 : 0 : 20 : 1111"};
    QTest::newRow("time 300, not a byte")
        << QStringList{"001 : 1 : 300 : 0 : 20 : 1111"}
        << QStringList{"Line 3 (time out of range): 001 : 1 : 300 : 0 : 20 : 1111"};
    QTest::newRow("direction 2")
        << QStringList{"001 : 1 : 10 : 2 : 20 : 1111"}
        << QStringList{"Line 3 (direction out of range): 001 : 1 : 10 : 2 : 20 : 1111"};
    QTest::newRow("direction -1")
        << QStringList{"001 : 1 : 10 : -1 : 20 : 1111"}
        << QStringList{"Line 3 (direction out of range): 001 : 1 : 10 : -1 : 20 : 1111"};
    QTest::newRow("frequency 0")
        << QStringList{"001 : 1 : 10 : 0 : 0 : 1111"}
        << QStringList{"Line 3 (frequency out of range): 001 : 1 : 10 : 0 : 0 : 1111"};
    QTest::newRow("frequency 41")
        << QStringList{"001 : 1 : 10 : 0 : 41 : 1111"}
        << QStringList{"Line 3 (frequency out of range): 001 : 1 : 10 : 0 : 41 : 1111"};
    QTest::newRow("three channels")
        << QStringList{"001 : 1 : 10 : 0 : 20 : 111"}
        << QStringList{"Line 3 (channels out of range): 001 : 1 : 10 : 0 : 20 : 111"};
    QTest::newRow("five channels")
        << QStringList{"001 : 1 : 10 : 0 : 20 : 11111"}
        << QStringList{"Line 3 (channels out of range): 001 : 1 : 10 : 0 : 20 : 11111"};
    QTest::newRow("a channel of 2")
        << QStringList{"001 : 1 : 10 : 0 : 20 : 1121"}
        << QStringList{"Line 3 (channels out of range): 001 : 1 : 10 : 0 : 20 : 1121"};
    QTest::newRow("a sixth colon")
        << QStringList{"001 : 1 : 10 : 0 : 20 : 11:11"}
        << QStringList{"Line 3 (channels out of range): 001 : 1 : 10 : 0 : 20 : 11:11"};
    QTest::newRow("mix")
        << QStringList{good, "002 : 9 : 99 : 1 : 20 : 1111", "", "3:4",
                       good, "004 : 0 : 0 : 3 : 0 : 2"}
        << QStringList{"Line 4 (power and time out of range): 002 : 9 : 99 : 1 : 20 : 1111",
                       "Line 6 (too few fields, passed over): 3:4",
                       "Line 8 (power, time, direction, frequency and channels out of range): "
                       "004 : 0 : 0 : 3 : 0 : 2"};
    // A number is read as far as it goes, as the run reads it: these go out as 2, 10 and 20.
    QTest::newRow("numbers read as far as they go")
        << QStringList{"001 : 2x : 1e1 : 0 : 20 Hz : 1111"} << QStringList{};
}

void ProgramTest::checkProgram() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, listed);
    const QString text = (QStringList{Title, Heading} + steps).join(QStringLiteral("\r\n"));
    const QList<kx::LineProblem> problems = kx::checkProgram(text);
    QCOMPARE(problems.size(), listed.size());
    QCOMPARE(kx::describeProblems(problems), listed.join(QLatin1Char('\n')));
}

void ProgramTest::problemListIsCutShort() {
    // 23 short lines: 20 are listed, then how many more there are; a long line is cut.
    QStringList steps(23, QStringLiteral("1:2"));
    steps[0] = QStringLiteral("note ") + QString(100, QLatin1Char('x'));
    const QString text = (QStringList{Title, Heading} + steps).join(QStringLiteral("\r\n"));
    const QList<kx::LineProblem> problems = kx::checkProgram(text);
    QCOMPARE(problems.size(), 23);
    QCOMPARE(problems.last().lineNumber, 25);
    const QStringList shown = kx::describeProblems(problems).split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), 21);
    QCOMPARE(shown.first(), QStringLiteral("Line 3 (too few fields, passed over): note ") +
                                QString(54, QLatin1Char('x')) + QChar(0x2026));
    QCOMPARE(shown.at(19), QStringLiteral("Line 22 (too few fields, passed over): 1:2"));
    QCOMPARE(shown.last(), QStringLiteral("and 3 more lines"));
    QCOMPARE(kx::describeProblems(problems.mid(0, 21)).split(QLatin1Char('\n')).last(),
             QStringLiteral("and 1 more line"));
}

void ProgramTest::clearGivesTitleAndHeading() {
    Rig rig;
    MainForm &f = *rig.form;
    // Start-up cleared the program.
    QCOMPARE(kx::textOf(f.prg), Cleared);
    QCOMPARE(f.ln, QStringLiteral("0"));

    for (int i = 0; i < 3; ++i)
        f.Command7->click();
    f.prg->appendPlainText(QStringLiteral("typed by hand"));
    QCOMPARE(f.ln, QStringLiteral("3"));
    f.Command11->click();
    QCOMPARE(kx::textOf(f.prg), Cleared);
    QCOMPARE(f.prg->document()->blockCount(), 2);
    QCOMPARE(f.ln, QStringLiteral("0"));
    // Clear on a cleared program gives the same again.
    f.Command11->click();
    QCOMPARE(kx::textOf(f.prg), Cleared);
    QCOMPARE(f.ln, QStringLiteral("0"));
}

void ProgramTest::clearCanBeUndone_data() {
    QTest::addColumn<bool>("contextMenu"); // undo and redo from the box's menu, not the keys
    QTest::newRow("keys") << false;
    QTest::newRow("context menu") << true;
}

void ProgramTest::clearCanBeUndone() {
    QFETCH(bool, contextMenu);
    Rig rig;
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto edit = [&](const char *name, QKeySequence::StandardKey key) {
        if (!contextMenu) {
            f.prg->setFocus();
            QTest::keySequence(f.prg, QKeySequence(key));
            return;
        }
        std::unique_ptr<QMenu> menu(f.prg->createStandardContextMenu());
        auto *action = menu->findChild<QAction *>(QLatin1String(name));
        QVERIFY2(action, name);
        QVERIFY2(action->isEnabled(), name);
        action->trigger();
    };
    // Start-up's Clear leaves nothing to undo.
    QVERIFY(!f.prg->document()->isUndoAvailable());

    for (int i = 0; i < 3; ++i)
        f.Command7->click();
    const QString three = kx::textOf(f.prg);
    f.Command11->click();
    QCOMPARE(kx::textOf(f.prg), Cleared);
    QCOMPARE(f.ln, QStringLiteral("0"));

    // One undo brings the whole program back, and Save Step goes on from its last step.
    edit("edit-undo", QKeySequence::Undo);
    QCOMPARE(kx::textOf(f.prg), three);
    QCOMPARE(f.ln, QStringLiteral("3"));
    f.Command7->click();
    QCOMPARE(kx::lastStepNumber(kx::textOf(f.prg)), 4);
    QVERIFY(kx::textOf(f.prg).endsWith(QStringLiteral("\r\n004  :   1       :    05  :   0 :   "
                                                      "20   :  1111")));

    // Undoing that step and redoing the Clear give the cleared program and its counter.
    edit("edit-undo", QKeySequence::Undo);
    QCOMPARE(kx::textOf(f.prg), three);
    QCOMPARE(f.ln, QStringLiteral("3"));
    f.Command11->click();
    edit("edit-undo", QKeySequence::Undo);
    QCOMPARE(f.ln, QStringLiteral("3"));
    edit("edit-redo", QKeySequence::Redo);
    QCOMPARE(kx::textOf(f.prg), Cleared);
    QCOMPARE(f.ln, QStringLiteral("0"));
    f.Command7->click();
    QCOMPARE(kx::lastStepNumber(kx::textOf(f.prg)), 1);

    // A step number set by hand is what the counter takes after an undo.
    f.Command11->click();
    f.prg->appendPlainText(QStringLiteral("041  :   1       :    05  :   0 :   20   :  1111"));
    f.Command11->click();
    edit("edit-undo", QKeySequence::Undo);
    QCOMPARE(f.ln, QStringLiteral("41"));
}

void ProgramTest::firstSaveStepAfterStartUp() {
    Rig rig;
    MainForm &f = *rig.form;
    QVERIFY(f.Command7->isEnabled());
    // The duration display shows the 5 its scroll bar stands at, and the line takes the bar.
    QCOMPARE(f.sectxt->text(), QStringLiteral("5"));
    const BoxSeen box = clickAnswering(f.Command7);
    QCOMPARE(box.count, 0);
    QCOMPARE(kx::textOf(f.prg),
             Cleared + QStringLiteral("\r\n001  :   1       :    05  :   0 :   20   :  1111"));
    QCOMPARE(f.ln, QStringLiteral("1"));
    // Nothing went to the controller.
    QCOMPARE(rig.frames().size(), 0);
}

void ProgramTest::saveStepReadsThePanel_data() {
    QTest::addColumn<int>("power");     // index into pwr
    QTest::addColumn<int>("direction"); // index into dcw
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QString>("channels"); // "1" for a checked box, channel 1 first
    QTest::addColumn<bool>("lastStep");
    QTest::addColumn<QString>("line");
    QTest::newRow("example") << 0 << 0 << 10 << 20 << "1111" << false
                             << "001  :   1       :    10  :   0 :   20   :  1111";
    QTest::newRow("100 %, ccw, 45 s, 1 Hz, channel 3")
        << 3 << 1 << 45 << 1 << "0010" << false
        << "001  :   4       :    45  :   1 :   01   :  0010";
    QTest::newRow("50 %, channel 1") << 1 << 0 << 1 << 40 << "1000" << false
                                     << "001  :   2       :    01  :   0 :   40   :  1000";
    QTest::newRow("75 %, channels 2 and 4") << 2 << 1 << 30 << 9 << "0101" << false
                                            << "001  :   3       :    30  :   1 :   09   :  0101";
    QTest::newRow("no channel, last step checked")
        << 0 << 0 << 10 << 20 << "0000" << true
        << "001  :   1       :    10  :   0 :   20   :  0000";
}

void ProgramTest::saveStepReadsThePanel() {
    QFETCH(int, power);
    QFETCH(int, direction);
    QFETCH(int, seconds);
    QFETCH(int, frequency);
    QFETCH(QString, channels);
    QFETCH(bool, lastStep);
    QFETCH(QString, line);

    Rig rig;
    MainForm &f = *rig.form;
    f.pwr[power]->click();
    f.dcw[direction]->click();
    f.sec->setValue(seconds);
    f.frq->setValue(frequency);
    for (int k = 0; k < 4; ++k)
        f.MK[k]->setChecked(channels.at(k) == QLatin1Char('1'));
    f.Check1->setChecked(lastStep);
    // The displays beside the bars are not read.
    f.sectxt->setText(QStringLiteral("33"));
    f.frqtxt->setText(QStringLiteral("3"));
    f.Command7->click();
    QCOMPARE(kx::textOf(f.prg), Cleared + QStringLiteral("\r\n") + line);
}

void ProgramTest::stepLimit() {
    Rig rig;
    MainForm &f = *rig.form;
    {
        // No step up to the hundredth is refused: a box here would be a limit set too low. It
        // is answered as it shows, so that a wrong limit fails the test instead of hanging it.
        MessageBoxCatcher unexpected;
        for (int i = 0; i < 100; ++i)
            f.Command7->click();
        QCOMPARE(unexpected.texts, QStringList());
    }
    const QStringList lines = kx::textOf(f.prg).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 102);
    QCOMPARE(lines.mid(0, 2), (QStringList{Title, Heading}));
    for (int i = 0; i < 100; ++i)
        QCOMPARE(lines.at(i + 2), QStringLiteral("%1  :   1       :    05  :   0 :   20   :  1111")
                                      .arg(i + 1, 3, 10, QLatin1Char('0')));
    const QString full = kx::textOf(f.prg);
    QCOMPARE(f.ln, QStringLiteral("100"));

    // The 101st and the 102nd are refused, each with the message; the counter still rises.
    for (const char *counter : {"101", "102"}) {
        const BoxSeen box = clickAnswering(f.Command7);
        QCOMPARE(box.count, 1);
        QCOMPARE(box.text, StepLimitText);
        QCOMPARE(box.caption, QStringLiteral("KX Control"));
        QCOMPARE(box.caption, MainForm::AppTitle);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(kx::textOf(f.prg), full);
        QCOMPARE(f.ln, QString::fromLatin1(counter));
    }

    f.Command11->click();
    const BoxSeen box = clickAnswering(f.Command7);
    QCOMPARE(box.count, 0);
    QCOMPARE(kx::textOf(f.prg),
             Cleared + QStringLiteral("\r\n001  :   1       :    05  :   0 :   20   :  1111"));
    QCOMPARE(f.ln, QStringLiteral("1"));
}

void ProgramTest::dialogsAndCancel_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::newRow("open") << false << "Open KX control Program";
    QTest::newRow("save") << true << "Save KX control Program";
}

void ProgramTest::dialogsAndCancel() {
    QFETCH(bool, save);
    QFETCH(QString, title);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Rig rig;
    MainForm &f = *rig.form;
    QAction *action = save ? f.stc : f.otc;
    f.Command7->click();
    const QString used = dir.filePath(QStringLiteral("used.kxc"));
    QVERIFY(writeFile(used, "x\r\n"));

    // First with a file chosen, then cancelled: the second dialog must not offer the name of
    // the first, and Cancel must change nothing.
    Outcome out = runFileAction(rig, action, used);
    QCOMPARE(out.box.count, 0); // no question, no message
    QCOMPARE(contentsOf(used),
             save ? (kx::textOf(f.prg) + QStringLiteral("\r\n")).toLatin1() : QByteArray("x\r\n"));
    f.Command7->click();
    const QString program = kx::textOf(f.prg);
    const QString counter = f.ln;
    const QStringList entries = entriesOf(dir.path());
    const QByteArray contents = contentsOf(used);

    out = runFileAction(rig, action, QString());
    QVERIFY(out.dialog.shown);
    QCOMPARE(out.dialog.title, title);
    // Open also offers every file: a program saved under a name without ".kxc" stays in reach.
    QStringList filters{QStringLiteral("KX Control Files (*.kxc)")};
    if (!save)
        filters << QStringLiteral("All files (*)");
    QCOMPARE(out.dialog.filters, filters);
    QCOMPARE(out.dialog.selectedFilter, filters.first());
    QCOMPARE(out.dialog.defaultSuffix, QString());
    QCOMPARE(out.dialog.fileName, QString());
    QCOMPARE(out.dialog.mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The desktop's chooser is not kept out; offscreen there is none, and Qt's own is shown.
    QVERIFY(!f.CommonDialog1->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(f.CommonDialog1->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")));
    QCOMPARE(out.box.count, 0);
    QCOMPARE(kx::textOf(f.prg), program);
    QCOMPARE(f.ln, counter);
    QCOMPARE(entriesOf(dir.path()), entries);
    QCOMPARE(contentsOf(used), contents);
}

void ProgramTest::saveThenOpen() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Rig rig;
    MainForm &f = *rig.form;
    f.sec->setValue(10);
    f.Command7->click();
    const QString step = QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111");
    const QString program = Cleared + QStringLiteral("\r\n") + step;
    QCOMPARE(kx::textOf(f.prg), program);
    const QByteArray file = (program + QStringLiteral("\r\n")).toLatin1();

    // Saved under exactly the name given: no extension is added.
    const QString path = dir.filePath(QStringLiteral("program"));
    QCOMPARE(runFileAction(rig, f.stc, path).box.count, 0);
    QCOMPARE(contentsOf(path), file);
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("program")});
    // Saving over it again asks first, and with Replace writes the same.
    const Outcome over = runFileAction(rig, f.stc, path);
    QCOMPARE(over.box.count, 0);
    QCOMPARE(over.replaceAsked, 1);
    QCOMPARE(contentsOf(path), file);

    // Another program in the box, and a counter of 5.
    for (int i = 0; i < 4; ++i)
        f.Command7->click();
    QCOMPARE(f.ln, QStringLiteral("5"));
    QCOMPARE(runFileAction(rig, f.otc, path).box.count, 0);
    QCOMPARE(kx::textOf(f.prg), program);
    QCOMPARE(f.prg->document()->blockCount(), 3); // no CR LF after the step line
    QCOMPARE(f.ln, QStringLiteral("5"));

    const QString again = dir.filePath(QStringLiteral("again.kxc"));
    QCOMPARE(runFileAction(rig, f.stc, again).box.count, 0);
    QCOMPARE(contentsOf(again), file);

    // A step added now follows the last loaded line, numbered on from the counter.
    f.Command7->click();
    QCOMPARE(kx::textOf(f.prg),
             program + QStringLiteral("\r\n006  :   1       :    10  :   0 :   20   :  1111"));
}

void ProgramTest::openFiles_data() {
    QTest::addColumn<QString>("fixture"); // a file under tests/data, or empty for bytes
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty file") << QString() << QByteArray() << QString();
    QTest::newRow("CR LF lines") << QString() << QByteArray("a\r\nb\r\n") << "a\r\nb";
    QTest::newRow("last line without an end") << QString() << QByteArray("a\r\nb") << "a\r\nb";
    QTest::newRow("ends in an empty line")
        << QString() << QByteArray("a\r\nb\r\n\r\n") << "a\r\nb\r\n";
    QTest::newRow("only an empty line") << QString() << QByteArray("\r\n") << "";
    QTest::newRow("LF line ends") << QString() << QByteArray("a\nb\n") << "a\r\nb";
    QTest::newRow("CR line ends") << QString() << QByteArray("a\rb\r") << "a\r\nb";
    QTest::newRow("mixed line ends")
        << QString() << QByteArray("a\r\nb\nc\rd\n\n") << "a\r\nb\r\nc\r\nd\r\n";
    QTest::newRow("program from a text editor")
        << "editor_lines.kxc" << QByteArray()
        << Cleared + "\r\n001  :   1       :    10  :   0 :   20   :  1111" +
               "\r\n002  :   4       :    45  :   1 :   01   :  0010";
}

void ProgramTest::openFiles() {
    QFETCH(QString, fixture);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("file.kxc"));
    if (fixture.isEmpty())
        QVERIFY(writeFile(path, bytes));
    else
        path = ::fixture(qPrintable(fixture));
    const QByteArray before = contentsOf(path);

    Rig rig;
    MainForm &f = *rig.form;
    f.Command7->click();
    QCOMPARE(runFileAction(rig, f.otc, path).box.count, 0);
    QCOMPARE(kx::textOf(f.prg), text);
    QCOMPARE(f.ln, QStringLiteral("1"));
    QCOMPARE(contentsOf(path), before); // opening does not touch the file

    // Written back, every line ends with CR LF.
    const QString saved = dir.filePath(QStringLiteral("saved.kxc"));
    QCOMPARE(runFileAction(rig, f.stc, saved).box.count, 0);
    QCOMPARE(contentsOf(saved), (text + QStringLiteral("\r\n")).toLatin1());
}

void ProgramTest::highBytesRoundTrip() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = fixture("high_bytes.kxc");
    const QByteArray original = contentsOf(path);
    Rig rig;
    MainForm &f = *rig.form;
    QCOMPARE(runFileAction(rig, f.otc, path).box.count, 0);
    // Each byte is the character of the same number.
    const QStringList lines = kx::textOf(f.prg).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 5);
    QString high;
    for (int c = 0x80; c <= 0xFF; ++c)
        high += QChar(c);
    QCOMPARE(lines.at(2) + lines.at(3), high);

    const QString saved = dir.filePath(QStringLiteral("saved.kxc"));
    QCOMPARE(runFileAction(rig, f.stc, saved).box.count, 0);
    QCOMPARE(contentsOf(saved), original);
}

void ProgramTest::openFailureKeepsTheProgram_data() {
    QTest::addColumn<bool>("folder");    // replaced by a folder, or removed, after the dialog
    QTest::addColumn<QString>("reason"); // empty: the system's reason, as QFile gives it
    QTest::newRow("a folder") << true
                              << "It is a folder, not a regular file; only a regular file can "
                                 "be opened as a program.";
    QTest::newRow("vanished after the dialog") << false << QString();
}

void ProgramTest::openFailureKeepsTheProgram() {
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.kxc"));
    QVERIFY(writeFile(path, "a\r\nb\r\n"));
    Rig rig;
    MainForm &f = *rig.form;
    f.Command7->click();
    f.Command7->click();
    const QString program = kx::textOf(f.prg);

    const Outcome out = runFileAction(rig, f.otc, path, [&] {
        QFile::remove(path);
        if (folder)
            QDir().mkdir(path);
    });
    QVERIFY(out.dialog.shown);
    QCOMPARE(out.box.count, 1);
    QCOMPARE(out.box.caption, MainForm::AppTitle);
    QVERIFY2(out.box.text.contains(QDir::toNativeSeparators(path)), qPrintable(out.box.text));
    // The reason, as the system gives it for this path.
    if (reason.isEmpty()) {
        QFile probe(path);
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        reason = probe.errorString();
        // Windows' texts end with a full stop, which a sentence of the window's leaves out.
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
    }
    QVERIFY2(out.box.text.contains(reason), qPrintable(out.box.text));
    QCOMPARE(out.box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The program stands as it was.
    QCOMPARE(kx::textOf(f.prg), program);
    QCOMPARE(f.ln, QStringLiteral("2"));
}

void ProgramTest::saveFailureIsReported_data() {
    QTest::addColumn<QString>("name");      // the name chosen in the dialog, under the folder
    QTest::addColumn<bool>("folderTarget"); // a folder takes the name once the dialog closed
    QTest::newRow("a folder as target") << "program.kxc" << true;
    QTest::newRow("under a missing folder") << "missing/program.kxc" << false;
    QTest::newRow("under a file") << "existing.kxc/program.kxc" << false;
}

void ProgramTest::saveFailureIsReported() {
    QFETCH(QString, name);
    QFETCH(bool, folderTarget);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    // What stands there already must stay as it was.
    const QString existing = dir.filePath(QStringLiteral("existing.kxc"));
    QVERIFY(writeFile(existing, "kept\r\n"));
    Rig rig;
    MainForm &f = *rig.form;
    f.Command7->click();
    const QString program = kx::textOf(f.prg);

    QStringList entries;
    const Outcome out = runFileAction(rig, f.stc, path, [&] {
        if (folderTarget) {
            QDir().mkdir(path);
            writeFile(path + QStringLiteral("/inside.txt"), "inside");
        }
        entries = entriesOf(dir.path());
    });
    QVERIFY(out.dialog.shown);
    QCOMPARE(out.box.count, 1);
    QCOMPARE(out.box.caption, MainForm::AppTitle);
    QVERIFY2(out.box.text.contains(QDir::toNativeSeparators(path)), qPrintable(out.box.text));
    const QString reason = out.box.text.section(QLatin1Char('\n'), 1).trimmed();
    QVERIFY2(!reason.isEmpty(), qPrintable(out.box.text));
    QCOMPARE(out.box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // Nothing was written or left behind, and the program is untouched.
    QCOMPARE(entriesOf(dir.path()), entries);
    QCOMPARE(contentsOf(existing), QByteArray("kept\r\n"));
    if (folderTarget) {
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(entriesOf(path), QStringList{QStringLiteral("inside.txt")});
        QCOMPARE(contentsOf(path + QStringLiteral("/inside.txt")), QByteArray("inside"));
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
    QCOMPARE(kx::textOf(f.prg), program);
}

void ProgramTest::unwritableCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // describe() of each
    QTest::addColumn<QString>("written");   // the text as it can be written
    QTest::newRow("none") << QStringLiteral("a\u00A0b\u00FF\r\n\u0000") << QStringList()
                          << QStringLiteral("a\u00A0b\u00FF\r\n\u0000");
    QTest::newRow("euro on line 3") << QStringLiteral("title\r\nheading\r\n001 : \u20AC")
                                    << QStringList{"line 3, character 7: \u20AC (U+20AC)"}
                                    << QStringLiteral("title\r\nheading\r\n001 : ?");
    QTest::newRow("arrow and euro, CR and LF alone")
        << QStringLiteral("\u2192x\rab\u20AC\ny")
        << QStringList{"line 1, character 1: \u2192 (U+2192)",
                       "line 2, character 3: \u20AC (U+20AC)"}
        << QStringLiteral("?x\rab?\ny");
    QTest::newRow("outside the basic plane counts once")
        << QStringLiteral("a\U0001F600b")
        << QStringList{"line 1, character 2: \U0001F600 (U+1F600)"} << QStringLiteral("a?b");
    QTest::newRow("line separator and lone surrogate")
        << QStringLiteral("a\u2028b") + QChar(0xD800) + QStringLiteral("c")
        << QStringList{"line 1, character 2: (U+2028)", "line 1, character 4: (U+D800)"}
        << QStringLiteral("a?b?c");
    QTest::newRow("empty lines count")
        << QStringLiteral("\r\n\r\n\u0100") << QStringList{"line 3, character 1: \u0100 (U+0100)"}
        << QStringLiteral("\r\n\r\n?");
}

void ProgramTest::unwritableCharacters() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QFETCH(QString, written);
    QStringList described;
    for (const kx::UnwritableCharacter &c : kx::unwritableCharacters(text))
        described << kx::describe(c);
    QCOMPARE(described, found);
    QCOMPARE(kx::withUnwritableAsQuestionMarks(text), written);
    // What is written keeps every other character as its own byte.
    const QByteArray bytes = kx::withUnwritableAsQuestionMarks(text).toLatin1();
    QCOMPARE(QString::fromLatin1(bytes), written);
}

void ProgramTest::saveAsksAboutUnwritableCharacters_data() {
    QTest::addColumn<bool>("saveThem");
    QTest::newRow("save them as ?") << true;
    QTest::newRow("cancel") << false;
}

void ProgramTest::saveAsksAboutUnwritableCharacters() {
    QFETCH(bool, saveThem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.kxc"));
    QVERIFY(writeFile(path, "the file as it was\r\n"));
    Rig rig;
    MainForm &f = *rig.form;
    f.Command7->click();
    // Typed at the end of the step line, and on a line of its own.
    f.prg->moveCursor(QTextCursor::End);
    typeInto(f.prg, QStringLiteral(" \u20AC"));
    QTest::keyClick(f.prg, Qt::Key_Return);
    typeInto(f.prg, QStringLiteral("\u2192 end"));
    const QString program = kx::textOf(f.prg);
    QCOMPARE(program, Cleared + QStringLiteral("\r\n001  :   1       :    05  :   0 :   20   "
                                               ":  1111 \u20AC\r\n\u2192 end"));

    QString question;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    int asked = 0;
    const Outcome out = runFileAction(rig, f.stc, path, {}, [&](QWidget *modal) {
        ++asked;
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        question = box->text();
        buttons = box->standardButtons();
        defaultButton = box->standardButton(box->defaultButton());
        box->button(saveThem ? QMessageBox::Save : QMessageBox::Cancel)->click();
    });
    QVERIFY(out.dialog.shown);
    QCOMPARE(asked, 1);
    QVERIFY2(question.contains(QStringLiteral("line 3, character 50: \u20AC (U+20AC)")),
             qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("line 4, character 1: \u2192 (U+2192)")),
             qPrintable(question));
    QVERIFY2(question.contains(QDir::toNativeSeparators(path)), qPrintable(question));
    QCOMPARE(buttons, QMessageBox::Save | QMessageBox::Cancel);
    QCOMPARE(defaultButton, QMessageBox::Cancel);
    QCOMPARE(contentsOf(path),
             saveThem ? (Cleared + QStringLiteral("\r\n001  :   1       :    05  :   0 :   20   "
                                                  ":  1111 ?\r\n? end\r\n"))
                            .toLatin1()
                      : QByteArray("the file as it was\r\n"));
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("program.kxc")});
    QCOMPARE(kx::textOf(f.prg), program); // the box keeps what was typed
    // and still differs from the file: it holds characters the file has as "?".
    QVERIFY(f.prg->document()->isModified());
}

void ProgramTest::openShowsFilesWithoutTheSuffix() {
    // A program saved under a name without ".kxc" is saved as typed; the Open dialog hides it
    // under its first filter and shows it under "All files (*)".
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Rig rig;
    MainForm &f = *rig.form;
    f.Command7->click();
    QCOMPARE(runFileAction(rig, f.stc, dir.filePath(QStringLiteral("program"))).box.count, 0);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("other.kxc")), "x\r\n"));
    const QString program = kx::textOf(f.prg);
    f.Command11->click();

    QStringList underFirst, underAll;
    bool answered = false;
    Answers answers;
    answers.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
    answers.on(QStringLiteral("CommonDialog1"), [&](QDialog *modal) {
        answered = true;
        // A check that fails below returns early: the dialog is cancelled then, so that the
        // test ends instead of waiting on it.
        const auto cancelLeftOpen = qScopeGuard([modal] {
            if (modal->isVisible())
                modal->reject();
        });
        auto *fd = qobject_cast<QFileDialog *>(modal);
        QVERIFY(fd);
        fd->setDirectory(dir.path());
        auto *list = fd->findChild<QListView *>(QStringLiteral("listView"));
        auto *types = fd->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(list && types);
        auto names = [list] {
            QStringList out;
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < list->model()->rowCount(root); ++r)
                out << list->model()->index(r, 0, root).data().toString();
            out.sort();
            return out;
        };
        QTRY_VERIFY(names().contains(QStringLiteral("other.kxc")));
        underFirst = names();
        // The operator picks the second filter with the keyboard.
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        QTRY_VERIFY(names().contains(QStringLiteral("program")));
        underAll = names();
        chooseFile(dir.filePath(QStringLiteral("program")))(fd);
    });
    f.otc->trigger();
    QVERIFY(answered);
    QCOMPARE(underFirst, QStringList{QStringLiteral("other.kxc")});
    QCOMPARE(underAll, (QStringList{QStringLiteral("other.kxc"), QStringLiteral("program")}));
    QCOMPARE(kx::textOf(f.prg), program);
}

void ProgramTest::fileDialogLeavesNothingOnTheScreen() {
    // The path typed key by key makes the name field offer the names that match; Return opens
    // the file. Once the dialog has gone nothing of it stays on the screen, and the next
    // click reaches the window.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.kxc"));
    const QString program =
        Cleared + QStringLiteral("\r\n001  :   1       :    10  :   0 :   20   :  1111");
    QVERIFY(writeFile(path, (program + QStringLiteral("\r\n")).toLatin1()));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("program2.kxc")), "x\r\n"));
    Rig rig;
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    bool listShown = false, answered = false;
    Answers answers;
    answers.on(QStringLiteral("CommonDialog1"), [&](QDialog *modal) {
        answered = true;
        auto *fd = qobject_cast<QFileDialog *>(modal);
        // A check that fails below returns early: the dialog is cancelled then, so that the
        // test ends instead of waiting on it.
        const auto cancelLeftOpen = qScopeGuard([modal] {
            if (modal->isVisible())
                modal->reject();
        });
        QVERIFY(fd);
        auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name && name->completer());
        // The folder's names are read on a thread of their own; once they are in, typing
        // the path makes the name field offer the two that match.
        fd->setDirectory(dir.path());
        auto *list = fd->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount(list->rootIndex()) == 2, 10000);
        QTest::keyClicks(name, path);
        QTRY_VERIFY_WITH_TIMEOUT(name->completer()->popup()->isVisible(), 10000);
        listShown = true;
        QTest::keyClick(name->completer()->popup(), Qt::Key_Return);
        if (fd->isVisible()) // the list took the first Return
            QTest::keyClick(name, Qt::Key_Return);
    });
    f.otc->trigger();
    QVERIFY(answered);
    QVERIFY(listShown);
    QCOMPARE(kx::textOf(f.prg), program);
    QCoreApplication::processEvents();
    QStringList shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &f)
            shown << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                                 w->objectName());
    QCOMPARE(shown, QStringList());
    QVERIFY(!QApplication::activePopupWidget());
    // Run File takes the first click.
    QTest::mouseClick(f.Command6, Qt::LeftButton);
    QTRY_COMPARE(rig.frames().size(), 1);
}

QTEST_MAIN(ProgramTest)
#include "test_program.moc"
