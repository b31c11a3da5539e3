// The program editor: the step line and how it is read back, the line reader, Save Step and
// Clear, and opening and saving program files through the real dialogs.
#include "program/line_reader.h"
#include "program/step_line.h"

#include <QtTest>
#include <optional>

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

QTEST_MAIN(ProgramTest)
#include "test_program.moc"
