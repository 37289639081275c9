// The application-wide key rules: Enter and Escape never close a dialog of
// the program; Ctrl+C and Ctrl+Insert send the copy command to the focused
// window and still reach the focused widget; F1 asks for help.
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

#include "viewer/command_event.h"
#include "app/key_filter.h"

using peekar::CKeyFilter;

namespace {

// A top-level window that records the commands sent to it.
class CommandSink : public QWidget {
public:
    // Kept as a list in order of arrival, so a command sent twice shows up as two entries.
    QList<int> commands;

protected:
    // The type is compared before the cast, since only then is `e` known to be a CommandEvent.
    // Other events go to QWidget, without which the window would not show, activate or take focus
    // normally.
    bool event(QEvent* e) override {
        if (e->type() == peekar::CommandEvent::EventType()) {
            commands << static_cast<peekar::CommandEvent*>(e)->id();
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

// A focusable child that records the keys that reach it.
class KeyLog : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QList<QKeyCombination> pressed;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // QTest presses the modifier keys too; only the key itself counts.
        const int k = e->key();
        if (k != Qt::Key_Control && k != Qt::Key_Shift && k != Qt::Key_Alt && k != Qt::Key_Meta)
            pressed << e->keyCombination();
        // The line edit still handles the key after it is logged, so logging does not change what
        // the key does.
        QLineEdit::keyPressEvent(e);
    }
};

}  // namespace

// The slots share one application object, so each removes its filter at the end. The filter is
// declared before the widgets and thus outlives them; if a failed check returns early, Qt drops
// the destroyed filter by itself.
class AppKeyFilterTest : public QObject {
    Q_OBJECT

private slots:
    void enterAndEscapeNeverCloseADialog_data() {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("staysOpen");
        // Without the filter the same dialog closes: the setup can tell.
        QTest::newRow("Return, no filter") << false << int(Qt::Key_Return) << false;
        QTest::newRow("Escape, no filter") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Return") << true << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter") << true << int(Qt::Key_Enter) << true;
        QTest::newRow("Escape") << true << int(Qt::Key_Escape) << true;
    }
    void enterAndEscapeNeverCloseADialog() {
        QFETCH(bool, filtered);
        QFETCH(int, key);
        QFETCH(bool, staysOpen);
        CKeyFilter filter;
        if (filtered) qApp->installEventFilter(&filter);

        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // Return is not consumed by the line edit and travels up to the dialog, which clicks its
        // default button; that click is what accepts the dialog in the unfiltered row.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        dialog.show();
        dialog.activateWindow();
        // Keyboard focus takes effect only in an active window, so the wait must come before the
        // key is sent.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();

        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(dialog.isVisible(), staysOpen);
        // Accepting would set the result to Accepted. Rejecting would leave Rejected here as well,
        // so it is the visibility check above that catches Escape.
        if (staysOpen) QCOMPARE(dialog.result(), int(QDialog::Rejected));
        qApp->removeEventFilter(&filter);
    }

    // Qt matches shortcuts before it delivers the key press to the focused widget, so this path
    // needs its own test besides the dialog's handling of Escape.
    void escapeAsAShortcutDoesNotFire() {
        CKeyFilter filter;
        qApp->installEventFilter(&filter);
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        int fired = 0;
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &dialog);
        QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(fired, 0);
        QVERIFY(dialog.isVisible());
        qApp->removeEventFilter(&filter);
    }

    void messageBoxesKeepEscape() {
        CKeyFilter filter;
        qApp->installEventFilter(&filter);
        // QMessageBox is itself a QDialog, so the rule for dialogs has to make an exception for
        // it. Of these two buttons Qt takes No as the escape button; a box without an escape
        // button would ignore the key.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Peekar"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.isVisible());
        qApp->removeEventFilter(&filter);
    }

    // Menus keep their keys: Escape closes an open popup or menu-bar menu and
    // Enter runs the highlighted item. The keys arrive as the system sends
    // them, at the popup's window.
    void menusKeepEnterAndEscape_data() {
        QTest::addColumn<bool>("fromMenuBar");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("runs");
        QTest::newRow("popup, Return") << false << int(Qt::Key_Return) << true;
        QTest::newRow("popup, keypad Enter") << false << int(Qt::Key_Enter) << true;
        QTest::newRow("popup, Escape") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("menu-bar menu, Return") << true << int(Qt::Key_Return) << true;
        QTest::newRow("menu-bar menu, Escape") << true << int(Qt::Key_Escape) << false;
    }
    void menusKeepEnterAndEscape() {
        QFETCH(bool, fromMenuBar);
        QFETCH(int, key);
        QFETCH(bool, runs);
        CKeyFilter filter;
        qApp->installEventFilter(&filter);
        QMainWindow window;
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("編集(&E)"));
        // With an item ahead of the highlighted one, Enter has to run the highlighted action and
        // not simply the first.
        menu->addAction(QStringLiteral("first"));
        QAction* second = menu->addAction(QStringLiteral("second"));
        int ran = 0;
        QObject::connect(second, &QAction::triggered, [&] { ++ran; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Both ways return without waiting for a selection, unlike QMenu::exec, so the test can go
        // on to send the key.
        if (fromMenuBar)
            window.menuBar()->setActiveAction(menu->menuAction());
        else
            menu->popup(window.mapToGlobal(QPoint(20, 40)));
        QTRY_VERIFY(menu->isVisible());
        // Keys go to the active popup, so being visible is not enough before the key is sent.
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
        menu->setActiveAction(second);
        QVERIFY(menu->windowHandle());
        // The overload for a window feeds the key in at Qt's window-system layer, which routes it
        // to the popup; the widget overload would deliver it straight to a widget.
        QTest::keyClick(menu->windowHandle(), Qt::Key(key));
        QTRY_VERIFY(!menu->isVisible());
        // The menu closes in each row, so this count is what separates running the item from
        // cancelling, and it also catches an item run twice.
        QCOMPARE(ran, runs ? 1 : 0);
        qApp->removeEventFilter(&filter);
    }

    // `commands` is the number of copy commands expected. The Ctrl+Shift+C row shows that Control
    // has to be the only modifier: an extra Shift gives 0.
    void copyKeysSendTheCopyCommand_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("commands");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier) << 1;
        QTest::newRow("C") << int(Qt::Key_C) << int(Qt::NoModifier) << 0;
        QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
        QTest::newRow("Alt+C") << int(Qt::Key_C) << int(Qt::AltModifier) << 0;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << 0;
    }
    void copyKeysSendTheCopyCommand() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, commands);
        CKeyFilter filter;
        qApp->installEventFilter(&filter);
        CommandSink window;
        auto* child = new KeyLog(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        child->setFocus();

        QTest::keyClick(child, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Parentheses make a list of `commands` copies of the id: one entry for 1, an empty list
        // for 0.
        QCOMPARE(window.commands, QList<int>(commands, peekar::kCommandCopy));
        // The key itself still reaches the focused widget, once.
        QCOMPARE(child->pressed, QList<QKeyCombination>{QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))});
        qApp->removeEventFilter(&filter);
    }

    // Here the focused widget is the top-level window itself, so it receives both the key and the
    // command; the command must still arrive exactly once.
    void copyGoesToTheWindowWithoutAFocusedChild() {
        CKeyFilter filter;
        qApp->installEventFilter(&filter);
        CommandSink window;
        window.setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.setFocus();
        QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(window.commands, QList<int>{peekar::kCommandCopy});
        qApp->removeEventFilter(&filter);
    }

    void f1AsksForHelp() {
        int asked = 0;
        CKeyFilter filter([&] { ++asked; });
        qApp->installEventFilter(&filter);
        CommandSink window;
        auto* child = new KeyLog(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        child->setFocus();
        QTest::keyClick(child, Qt::Key_F1);
        // A key click is a press and a release, so a count of 1 also shows that the release does
        // not ask again.
        QCOMPARE(asked, 1);
        // Unlike the copy keys, F1 is consumed by the filter and never gets to the focused widget.
        QVERIFY(child->pressed.isEmpty());
        qApp->removeEventFilter(&filter);
    }
};

QTEST_MAIN(AppKeyFilterTest)
#include "app_key_filter_test.moc"
