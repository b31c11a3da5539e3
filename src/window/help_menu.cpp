#include "window/help_menu.h"

#include "device/hidapi_version.h"
#include "device/hidlink.h"
#include "window/help_texts.h"
#include "window/mainform.h"

#include <QAction>
#include <QActionEvent>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace kx {

namespace {

// The texts' translation context.
struct HelpMenu {
    Q_DECLARE_TR_FUNCTIONS(HelpMenu)
};

// What the keyboard does in the window now, read from the controls themselves so that the
// list cannot differ from them.
QList<KeyHelp> keysOf(MainForm &window) {
    QList<KeyHelp> keys;
    for (QAction *menu : window.menuBar()->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
        if (!mnemonic.isEmpty())
            keys.append({mnemonic.toString(QKeySequence::NativeText),
                         HelpMenu::tr("the menu \"%1\"").arg(withoutMnemonic(menu->text()))});
    }
    for (QAction *menu : window.menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction *item : menu->menu()->actions())
            if (!item->shortcut().isEmpty())
                keys.append({item->shortcut().toString(QKeySequence::NativeText),
                             withoutMnemonic(item->text())});
    }
    for (QPushButton *button : {window.Command6, window.stp})
        if (!button->shortcut().isEmpty())
            keys.append({button->shortcut().toString(QKeySequence::NativeText), button->text()});
    // The program box's own keys.
    keys.append({QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText),
                 HelpMenu::tr("undoes the last change of the program (also Clear)")});
    keys.append({QKeySequence(QKeySequence::Redo).toString(QKeySequence::NativeText),
                 HelpMenu::tr("does again what was undone")});
    keys.append({HelpMenu::tr("Tab, Shift+Tab"), HelpMenu::tr("the next or the previous control")});
    keys.append({HelpMenu::tr("Space"),
                 HelpMenu::tr("presses the button or ticks the box that has the focus")});
    keys.append(
        {HelpMenu::tr("Return, Enter"), HelpMenu::tr("presses the button that has the focus")});
    keys.append({HelpMenu::tr("Left, Right, Home, End"),
                 HelpMenu::tr("move the scroll bar that has the focus")});
    return keys;
}

// Keeps the Help menu at the end of the menu bar: a menu added to the bar later (View, say)
// goes in front of it, as desktops order their menus.
class HelpStaysLast : public QObject {
public:
    HelpStaysLast(QMenuBar *bar, QAction *help) : QObject(bar), m_bar(bar), m_help(help) {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_bar && event->type() == QEvent::ActionAdded &&
            static_cast<QActionEvent *>(event)->action() != m_help && m_help) {
            // Moved behind the new one: taking it out and adding it again puts it last.
            m_bar->removeAction(m_help);
            m_bar->addAction(m_help);
        }
        return false;
    }

private:
    QMenuBar *m_bar;
    QPointer<QAction> m_help;
};

AboutFacts aboutFacts() {
    AboutFacts facts;
    facts.version = QStringLiteral(KX_VERSION);
    facts.qtRunning = QString::fromLatin1(qVersion());
    facts.qtBuilt = QStringLiteral(QT_VERSION_STR);
    facts.hidapiVersion = hidapiVersion();
    facts.vendorId = HidLink::DeviceVendorID;
    facts.productId = HidLink::DeviceProductID;
    return facts;
}

} // namespace

QDialog *showHelpWindow(QWidget *parent, const QString &name, const QString &title,
                        const QString &text, const QStringList &commands) {
    auto *dialog = parent->findChild<QDialog *>(name, Qt::FindDirectChildrenOnly);
    if (!dialog) {
        // Not modal: a help window left open must not hold up a run or the device's replies.
        dialog = new QDialog(parent);
        dialog->setObjectName(name);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(dialog);
        auto *view = new QTextBrowser(dialog);
        view->setObjectName(QStringLiteral("helpText"));
        view->setOpenLinks(false);
        view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Read-only text: selectable from the keyboard, but with no caret to suggest typing.
        view->setCursorWidth(0);
        layout->addWidget(view);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
        buttons->setObjectName(QStringLiteral("helpButtons"));
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
        if (!commands.isEmpty()) {
            QPushButton *copy =
                buttons->addButton(HelpMenu::tr("&Copy commands"), QDialogButtonBox::ActionRole);
            copy->setObjectName(QStringLiteral("copyCommands"));
            const QString lines = commands.join(QLatin1Char('\n')) + QLatin1Char('\n');
            QObject::connect(copy, &QPushButton::clicked, dialog,
                             [lines] { QGuiApplication::clipboard()->setText(lines); });
        }
        layout->addWidget(buttons);
    }
    dialog->setWindowTitle(title);
    auto *view = dialog->findChild<QTextBrowser *>(QStringLiteral("helpText"));
    view->setHtml(text);
    // As large as the text: its widest line (a command is never wrapped) up to a limit, and
    // as tall as the text at that width, up to what the screen has room for.
    // Measured on a copy: the view lays its own document out at its present width.
    const std::unique_ptr<QTextDocument> doc(view->document()->clone());
    doc->setDefaultFont(view->font());
    const QRect screen = parent->screen()->availableGeometry();
    const int limit = std::max(320, std::min(800, screen.width() - 40));
    doc->setTextWidth(limit);
    const int width = std::min(limit, qCeil(doc->idealWidth()));
    doc->setTextWidth(width);
    const int frame = 2 * view->frameWidth() + 4;
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumSize(width + frame + scrollBar,
                         std::min(qCeil(doc->size().height()) + frame, screen.height() * 2 / 3));
    dialog->adjustSize();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

QMenu *addHelpMenu(MainForm &window) {
    QMenu *help = window.menuBar()->addMenu(HelpMenu::tr("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    MainForm *w = &window;

    QAction *keys = help->addAction(HelpMenu::tr("&Keyboard shortcuts"));
    keys->setObjectName(QStringLiteral("helpKeys"));
    QObject::connect(keys, &QAction::triggered, w, [w] {
        showHelpWindow(w, QStringLiteral("keysWindow"), HelpMenu::tr("Keyboard shortcuts"),
                       shortcutsText(keysOf(*w)));
    });

    QAction *files = help->addAction(HelpMenu::tr("&Program files"));
    files->setObjectName(QStringLiteral("helpFiles"));
    QObject::connect(files, &QAction::triggered, w, [w] {
        showHelpWindow(w, QStringLiteral("filesWindow"), HelpMenu::tr("Program files"),
                       programFilesText());
    });

    QAction *access = help->addAction(HelpMenu::tr("&Controller access"));
    access->setObjectName(QStringLiteral("helpAccess"));
    QObject::connect(access, &QAction::triggered, w, [w] {
        showHelpWindow(w, QStringLiteral("accessWindow"), HelpMenu::tr("Controller access"),
                       controllerAccessText(installedUdevRule()),
                       controllerAccessCommands(installedUdevRule()));
    });

    help->addSeparator();
    QAction *about = help->addAction(HelpMenu::tr("&About kxcontrol"));
    about->setObjectName(QStringLiteral("helpAbout"));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, w, [w] {
        showHelpWindow(w, QStringLiteral("aboutWindow"), HelpMenu::tr("About kxcontrol"),
                       aboutText(aboutFacts()));
    });
    new HelpStaysLast(window.menuBar(), help->menuAction());
    return help;
}

} // namespace kx
