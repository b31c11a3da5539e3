// The window's controls: where each stands, its caption, tip and objectName, the menus and the
// keyboard order. Places and sizes are given in twips, 15 to a pixel.
#include "window/client_scroller.h"
#include "window/framed_box.h"
#include "window/group_frame.h"
#include "window/help_menu.h"
#include "window/keys.h"
#include "window/made_in_font.h"
#include "window/mainform.h"
#include "window/program_font.h"
#include "window/recent_files.h"
#include "window/scroll_bar.h"
#include "window/text_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int TwipsPerPixel = 15;
// Marks the client area, and the controls below it, for the screen reader's view of them.
constexpr const char *ClientProperty = "kxClientArea";
constexpr const char *OutOfViewProperty = "kxOutOfView";
constexpr int ClientWidthTwips = 10875;
constexpr int ClientHeightTwips = 7965;

int px(int twips) {
    return twips / TwipsPerPixel;
}

template <typename W> W *place(W *w, const char *name, int left, int top, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(px(left), px(top), px(width), px(height));
    return w;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int l, int t, int w,
                    int h) {
    return place(new QPushButton(caption, parent), name, l, t, w, h);
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, int l, int t, int w,
              int h) {
    auto *lab = place(new QLabel(caption, parent), name, l, t, w, h);
    lab->setWordWrap(true);
    lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return lab;
}

// A box with its own background keeps black text on it: a dark desktop palette would otherwise
// draw its light text on the light colours of the design.
void setBoxColours(QWidget *box, const QColor &base) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::Text, Qt::black);
    box->setPalette(pal);
}

// An option button's or check box's indicator is drawn in the base colour: on a dark desktop
// an unchecked one is dark on dark and all but vanishes. A light indicator with a dark mark
// reads on a light and a dark window alike; its caption keeps the desktop's colours.
template <typename B> B *lightIndicator(B *button) {
    QPalette pal = button->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    button->setPalette(pal);
    return button;
}

// A number box beside a scroll bar shows the bar's value; the bar alone sets it. The box takes
// no typing, so it cannot show a number the commands would not send; it still takes the focus,
// so that its value can be read and selected from the keyboard.
QLineEdit *display(QWidget *parent, const char *name, const QString &text, int l, int t, int w,
                   int h) {
    auto *edit = place(kx::madeInFont(parent->font(), [&] { return new QLineEdit(text, parent); }),
                       name, l, t, w, h);
    setBoxColours(edit, QColor(255, 192, 192));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::StrongFocus);
    return edit;
}

QScrollBar *scrollBar(QWidget *parent, const char *name, int min, int max, int value, int l, int t,
                      int w, int h) {
    auto *bar = place(new kx::ScrollBar(parent), name, l, t, w, h);
    bar->setRange(min, max);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(value);
    // Dragging the thumb reports the value once, on release.
    bar->setTracking(false);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QPlainTextEdit *textBox(QWidget *parent, const char *name, int l, int t, int w, int h) {
    auto *box =
        place(kx::madeInFont(parent->font(), [parent] { return new kx::FramedTextBox(parent); }),
              name, l, t, w, h);
    setBoxColours(box, QColor(192, 255, 255));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control: a step line holds no tab.
    box->setTabChangesFocus(true);
    return box;
}

QFrame *line(QWidget *parent, const char *name, int y) {
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(px(120), px(y) - 1, px(6360 - 120), 3);
    return f;
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &caption, int l, int t, int w,
                 int h) {
    return place(new kx::GroupFrame(caption, parent), name, l, t, w, h);
}

// The controls were laid out for a small 8-point face; this size keeps every caption inside
// its control with the fonts a Linux desktop has.
QFont windowFont() {
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(10);
    return f;
}

// A control below the client area takes neither the focus nor a key: the operator cannot see
// it. Without focus it is out of the Tab order and Space cannot press it; its caption has no
// mnemonic, so no Alt key reaches it either.
// Hidden as well: a screen reader lists no hidden control, and no click reaches one. Its place,
// its handler and click() stay as they are.
template <typename W> W *outOfView(W *w) {
    w->setFocusPolicy(Qt::NoFocus);
    w->hide();
    w->setProperty(OutOfViewProperty, true);
    return w;
}

// The client area as a screen reader sees it: its children without those out of view. (Qt
// lists hidden children too, only marked invisible, and a reader may still offer them.)
class ClientAccessible : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget *client) : QAccessibleWidget(client, QAccessible::Client) {}
    int childCount() const override { return static_cast<int>(shown().size()); }
    QAccessibleInterface *child(int index) const override {
        const QList<QWidget *> children = shown();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child ? static_cast<int>(shown().indexOf(qobject_cast<QWidget *>(child->object())))
                     : -1;
    }

private:
    QList<QWidget *> shown() const {
        QList<QWidget *> children;
        for (QObject *o : widget()->children())
            if (auto *w = qobject_cast<QWidget *>(o);
                w && !w->isWindow() && !w->property(OutOfViewProperty).toBool())
                children << w;
        return children;
    }
};

QAccessibleInterface *clientAccessible(const QString &, QObject *object) {
    auto *w = qobject_cast<QWidget *>(object);
    if (w && w->property(ClientProperty).toBool())
        return new ClientAccessible(w);
    return nullptr;
}

// What a screen reader says for a control whose caption does not say it (a number box, a scroll
// bar, a text box, a frame without a caption), and the label shown beside it, if any.
void describe(QWidget *w, const QString &name, const QString &description = QString(),
              QLabel *label = nullptr) {
    w->setAccessibleName(name);
    if (!description.isEmpty())
        w->setAccessibleDescription(description);
    if (label)
        label->setBuddy(w);
}

} // namespace

void MainForm::buildControls() {
    setWindowTitle(Caption);
    setFont(windowFont());

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setProperty(ClientProperty, true);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(clientAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    client->setFixedSize(px(ClientWidthTwips), px(ClientHeightTwips));
    // The client keeps its size; where the screen cannot show it whole, it scrolls.
    setCentralWidget(new kx::ClientScroller(client, this));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    // Controls below the client area: present, but out of view at the window's size.
    upeeprom = outOfView(button(client, "upeeprom", tr("Create "), 8640, 8400, 1215, 375));

    rn = button(client, "rn", tr("Test Step"), 5400, 6840, 1215, 375);
    rn->setToolTip(tr("Test Current settings"));

    Check1 =
        outOfView(place(new QCheckBox(tr("Last Step"), client), "Check1", 7320, 8880, 1095, 255));
    Command1 = outOfView(button(client, "Command1", tr("Read "), 8640, 8040, 1215, 375));
    Command2 = outOfView(button(client, "Command2", QStringLiteral("4"), 8640, 8880, 1215, 375));
    Command3 = outOfView(button(client, "Command3", QStringLiteral("101"), 7320, 8400, 1215, 375));
    Command4 = outOfView(button(client, "Command4", tr("set up to 0"), 7320, 8040, 1215, 375));

    Frame3 = frame(client, "Frame3", QString(), 7200, 120, 3615, 7695);
    Command7 = button(Frame3, "Command7", tr("Save Step"), 120, 240, 975, 255);
    Command7->setToolTip(tr("Save Settinga as program step"));
    Command11 = button(Frame3, "Command11", tr("Clear"), 1260, 240, 975, 255);
    Command11->setToolTip(tr("Clear the Current Program"));
    Command6 = button(Frame3, "Command6", tr("Run File"), 2400, 240, 975, 255);
    Command6->setToolTip(tr("Run the Current Program"));
    prg = textBox(Frame3, "prg", 120, 600, 3255, 6615);
    prg->setToolTip(tr("Program steps"));
    prg->setFont(kx::programFont(font(), prg));
    kx::setTextOf(prg, QString(21, QLatin1Char(' ')) + QStringLiteral("Program Space\r\n"));
    stp = button(Frame3, "stp", tr("Stop"), 120, 7320, 1095, 255);
    stp->setToolTip(tr("Stop Program "));
    stp->setEnabled(false);
    lp = lightIndicator(place(new QCheckBox(tr("Loop"), Frame3), "lp", 2280, 7320, 855, 255));
    lp->setToolTip(tr("Loop Current program"));

    eprom = frame(client, "eprom", QString(), 240, 120, 6855, 7695);
    Label1 = label(eprom, "Label1", tr("Power"), 120, 360, 1935, 255);
    Frame2 = frame(eprom, "Frame2", tr("Set Output power level"), 2760, 120, 3495, 735);
    const char *pwrNames[] = {"pwr0", "pwr1", "pwr2", "pwr3"};
    const QString pwrCaptions[] = {QStringLiteral("25%"), QStringLiteral("50%"),
                                   QStringLiteral("75%"), QStringLiteral("100%")};
    const int pwrLeft[] = {120, 840, 1680, 2520};
    const int pwrWidth[] = {615, 615, 615, 855};
    for (std::size_t i = 0; i < pwr.size(); ++i)
        pwr[i] = place(new QRadioButton(pwrCaptions[i], Frame2), pwrNames[i], pwrLeft[i], 240,
                       pwrWidth[i], 255);
    pwr[0]->setChecked(true);
    for (QRadioButton *b : pwr)
        lightIndicator(b);

    Label2 = label(eprom, "Label2", tr("Duration in seconds"), 120, 1200, 1935, 255);
    // The display shows the value the bar starts at, the one every command sends.
    sectxt = display(eprom, "sectxt", QStringLiteral("5"), 2760, 1200, 1215, 285);
    sec = scrollBar(eprom, "sec", 1, 45, 5, 4080, 1200, 2175, 255);

    Label3 = label(eprom, "Label3", tr("Direction"), 120, 2040, 1935, 255);
    Frame1 = frame(eprom, "Frame1", QString(), 2760, 1800, 3615, 615);
    dcw[0] = place(new QRadioButton(tr("Clock Wise"), Frame1), "dcw0", 120, 240, 1215, 255);
    dcw[1] =
        place(new QRadioButton(tr("Counter Clock Wise"), Frame1), "dcw1", 1440, 240, 2055, 255);
    dcw[0]->setChecked(true);
    for (QRadioButton *b : dcw)
        lightIndicator(b);

    Label5 = label(eprom, "Label5", tr("Target Frequency  1 - 40 Hz"), 120, 2760, 2415, 255);
    frqtxt = display(eprom, "frqtxt", QStringLiteral("20"), 2760, 2760, 1215, 285);
    frq = scrollBar(eprom, "frq", 1, 40, 20, 4080, 2760, 2175, 255);

    const char *mkNames[] = {"MK0", "MK1", "MK2", "MK3"};
    const int mkLeft[] = {240, 1845, 3435, 5040};
    for (std::size_t i = 0; i < MK.size(); ++i) {
        MK[i] = place(new QCheckBox(tr("Channel %1 ON").arg(i + 1), eprom), mkNames[i], mkLeft[i],
                      3480, 1335, 255);
        MK[i]->setToolTip(tr("ON/OFF channel"));
        MK[i]->setChecked(true);
        lightIndicator(MK[i]);
    }

    Label4 = label(eprom, "Label4", tr("Maxium run time"), 120, 4320, 1935, 255);
    mt = display(eprom, "mt", tr("%1 minutes").arg(10), 1680, 4320, 1095, 285);
    maxt = scrollBar(eprom, "maxt", 10, 60, 10, 3120, 4320, 1575, 255);
    Command5 = button(eprom, "Command5", tr("Set RunTime"), 5040, 4320, 1095, 255);
    Command5->setToolTip(tr("Set master run time"));

    Label6 =
        label(eprom, "Label6", tr("Beta (13- 40 cycles per second) - Alert"), 120, 5280, 3255, 375);
    Label8 = label(eprom, "Label8", tr("Theta (4-7 cycles per second) - Dream State"), 3240, 5280,
                   3255, 375);
    Label7 =
        label(eprom, "Label7", tr("Alpha (8-13 cycles per second) - Awake"), 120, 5760, 3255, 375);
    Label9 = label(eprom, "Label9", tr("Delta (1/2 - 4 cycles per second) - Deep Sleep"), 3240,
                   5760, 3375, 375);
    // The band labels overlap: the left ones reach 135 twips into the right ones, and those
    // reach past the end of the separator lines. Their text keeps clear of both, wrapping
    // sooner where it is long (German), while the labels keep their places.
    const int lineEnd = 6360, gap = 90;
    for (QLabel *left : {Label6, Label7})
        left->setContentsMargins(0, 0, px(120 + 3255 - 3240 + gap), 0);
    Label8->setContentsMargins(0, 0, px(3240 + 3255 - lineEnd), 0);
    Label9->setContentsMargins(0, 0, px(3240 + 3375 - lineEnd), 0);

    dsp = textBox(eprom, "dsp", 120, 6720, 3855, 765);
    dsp->setToolTip(tr("Controller Status Window"));
    kx::setTextOf(dsp, tr(" USB Controller Disconnected") + QStringLiteral("\r\n"));

    Line1 = line(eprom, "Line1", 960);
    Line2 = line(eprom, "Line2", 1680);
    Line3 = line(eprom, "Line3", 2520);
    Line5 = line(eprom, "Line5", 3240);
    Line6 = line(eprom, "Line6", 3960);
    Line4 = line(eprom, "Line4", 4800);

    describe(eprom, tr("Settings"));
    describe(Frame1, tr("Direction"), QString(), Label3);
    describe(Frame2, tr("Power"), Frame2->title(), Label1);
    describe(Frame3, tr("Program"));
    describe(sectxt, tr("Duration in seconds"), tr("The duration the scroll bar beside it sets"));
    describe(sec, tr("Duration in seconds"), tr("From 1 to 45 seconds"), Label2);
    describe(frqtxt, tr("Target frequency in Hz"),
             tr("The frequency the scroll bar beside it sets"));
    describe(frq, tr("Target frequency in Hz"), tr("From 1 to 40 Hz"), Label5);
    describe(mt, tr("Maximum run time"), tr("The run time the scroll bar beside it sets"));
    describe(maxt, tr("Maximum run time in minutes"), tr("From 10 to 60 minutes"), Label4);
    // The band labels are a legend of the frequency scale: each says which target frequencies
    // its band holds, and which control sets them.
    const struct {
        QLabel *label;
        int low, high; // what the frequency scroll bar can set of the band
    } bands[] = {{Label6, 13, 40}, {Label7, 8, 13}, {Label8, 4, 7}, {Label9, 1, 4}};
    for (const auto &band : bands)
        band.label->setAccessibleDescription(
            tr("A brain-wave band of the target frequency: %1 to %2 Hz on the Target Frequency "
               "scroll bar")
                .arg(band.low)
                .arg(band.high));
    describe(prg, tr("Program"), prg->toolTip());
    describe(dsp, tr("Controller status"), dsp->toolTip());

    // "Test Step" sits on the window, over the lower right corner of the settings frame.
    rn->raise();

    pgc = menuBar()->addMenu(tr("&Program"));
    pgc->setObjectName(QStringLiteral("pgc"));
    otc = pgc->addAction(tr("&Open a KX file"));
    otc->setObjectName(QStringLiteral("otc"));
    stc = pgc->addAction(tr("&Save a KX file"));
    stc->setObjectName(QStringLiteral("stc"));
    epg = pgc->addAction(tr("&End Program"));
    epg->setObjectName(QStringLiteral("epg"));
    // The window's own items follow the three above, after a line.
    pgc->addSeparator();
    saveToFile = pgc->addAction(tr("Sa&ve"));
    saveToFile->setObjectName(QStringLiteral("saveToFile"));
    saveToFile->setStatusTip(tr("Save the program to the file it was opened from or saved to"));
    up1 = menuBar()->addMenu(tr("&Upload"));
    up1->setObjectName(QStringLiteral("up1"));
    ucf = up1->addAction(tr("&Upload current file"));
    ucf->setObjectName(QStringLiteral("ucf"));

    // Keyboard order: the settings frame top to bottom, "Test Step", the program frame. The
    // controls below the client area take no focus and stand in no order.
    QWidget *order[] = {pwr[0],   pwr[1], pwr[2],   pwr[3], sectxt, sec,      dcw[0],
                        dcw[1],   frqtxt, frq,      MK[0],  MK[1],  MK[2],    MK[3],
                        mt,       maxt,   Command5, dsp,    rn,     Command7, Command11,
                        Command6, prg,    stp,      lp};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The window opens with the focus where the order starts, as it is read: at the top left.
    pwr[0]->setFocus(Qt::OtherFocusReason);

    // The window is as large as its parts: the client area's view at the client's size, or at
    // what the screen leaves for it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    kx::addKeys(*this);
    for (QPushButton *b : {rn, Command5, Command7, Command11, Command6, stp})
        kx::pressOnEnter(b);
    m_recentFiles = new kx::RecentFiles(pgc, nullptr, otc, this);
    kx::addHelpMenu(*this);
}
