// The options sheet: what OK and Cancel store, which changes reach the
// panel, and the colour reduction box on a screen without a palette.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "viewer/option_sheet.h"
#include "commands_dialogs.h"

namespace {

// One message sent to the panel. The defaulted comparison lets two lists be compared whole, order
// included.
struct Posted {
    unsigned msg;
    std::intptr_t wParam;
    bool operator==(const Posted&) const = default;
};

// The order must match Values and Settings: position n here is the box for value n there, and the
// tests compare the lists by position.
const int kIds[7] = {COptionPage1::IdTopMost,      COptionPage1::IdFullPath,
                     COptionPage1::IdFitToPicture, COptionPage1::IdAutoScroll,
                     COptionPage1::IdUseDustBox,   COptionPage1::IdReduceColor,
                     COptionPage1::IdExifOrientation};

// The settings in kIds order, so that a test can compare them with a row of 0s and 1s.
std::vector<int> Values(const peekar::AppSettings& s) {
    return {s.TopMost, s.MainListFullPath, s.FitToPicture, s.AutoScroll, s.UseDustBox, s.ReduceColor,
            s.ExifOrientation};
}

peekar::AppSettings Settings(std::vector<int> v) {
    peekar::AppSettings s;
    s.TopMost = v[0];
    s.MainListFullPath = v[1];
    s.FitToPicture = v[2];
    s.AutoScroll = v[3];
    s.UseDustBox = v[4];
    s.ReduceColor = v[5];
    s.ExifOrientation = v[6];
    return s;
}

}  // namespace

class OptionSheetTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // Runs before any case, so that settings go to a temporary home instead of the user's own.
        UseTemporaryHome(m_home);
    }

    void okStoresAllAndPostsOnlyTheChangedPanelSettings_data() {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("clicked");  // boxes toggled in the sheet
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QList<int>>("posted");   // pairs: message, value

        // OK without a click must post nothing: a message depends on a change, not on the button.
        QTest::newRow("nothing changed") << QList<int>{1, 1, 0, 1, 1, 1, 1} << QList<int>{}
                                         << QList<int>{1, 1, 0, 1, 1, 1, 1} << QList<int>{};
        // 1012 is the top-most box. Its value goes from 1 to 0, and the panel gets message 1128
        // with the new value 0.
        QTest::newRow("top-most off") << QList<int>{1, 1, 0, 1, 1, 1, 1} << QList<int>{1012}
                                      << QList<int>{0, 1, 0, 1, 1, 1, 1} << QList<int>{1128, 0};
        // Two values change but one message goes out: 1129 carries the full path setting, while
        // fit to picture is stored without a message.
        QTest::newRow("full path off, fit on")
            << QList<int>{1, 1, 0, 1, 1, 1, 1} << QList<int>{1017, 1018} << QList<int>{1, 0, 1, 1, 1, 1, 1}
            << QList<int>{1129, 0};
        QTest::newRow("only the dust box") << QList<int>{0, 0, 1, 0, 1, 0, 1} << QList<int>{1020}
                                           << QList<int>{0, 0, 1, 0, 0, 0, 1} << QList<int>{};
        // Three boxes are clicked. Auto scroll (1019) is only stored; the other two give 1128 and
        // then 1129, in that order.
        QTest::newRow("both panel settings on")
            << QList<int>{0, 0, 0, 0, 0, 0, 1} << QList<int>{1012, 1017, 1019}
            << QList<int>{1, 1, 0, 1, 0, 0, 1} << QList<int>{1128, 1, 1129, 1};
    }
    void okStoresAllAndPostsOnlyTheChangedPanelSettings() {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, clicked);
        QFETCH(QList<int>, after);
        QFETCH(QList<int>, posted);
        FakeDialogs dialogs;
        std::vector<int> shown;
        // Takes the place of the modal loop and acts as the user. It runs inside RunOptions, so
        // what it captures by reference is filled by the time that call returns.
        dialogs.modal = [&](QDialog& dialog) {
            dialog.show();
            auto& sheet = static_cast<COptionSheet&>(dialog);
            // Read before any click, to show that the sheet opened with the stored values.
            for (int id : kIds) shown.push_back(sheet.Page().CheckBox(id)->isChecked() ? 1 : 0);
            for (int id : clicked) sheet.Page().CheckBox(id)->click();
            // accept() sets the result that the next line hands back, just as a click on OK would.
            dialog.accept();
            return dialog.result();
        };
        peekar::AppSettings settings = Settings(std::vector<int>(before.begin(), before.end()));
        std::vector<Posted> got;
        const bool ok = peekar::RunOptions(settings, true, [&](unsigned m, std::intptr_t w) { got.push_back({m, w}); });
        QVERIFY(ok);
        QCOMPARE(shown, std::vector<int>(before.begin(), before.end()));
        QCOMPARE(Values(settings), std::vector<int>(after.begin(), after.end()));
        std::vector<Posted> expected;
        // Takes the flat row two numbers at a time: {1128, 1, 1129, 1} becomes two messages.
        for (qsizetype i = 0; i + 1 < posted.size(); i += 2)
            expected.push_back({static_cast<unsigned>(posted[i]), posted[i + 1]});
        QVERIFY(got == expected);
    }

    void cancelChangesNothing() {
        FakeDialogs dialogs;
        dialogs.modal = [](QDialog& dialog) {
            dialog.show();
            auto& sheet = static_cast<COptionSheet&>(dialog);
            // Every box is flipped, so a single value stored in spite of Cancel would show in the
            // comparison below.
            for (int id : kIds) sheet.Page().CheckBox(id)->click();
            dialog.reject();
            return dialog.result();
        };
        peekar::AppSettings settings = Settings({1, 1, 0, 1, 1, 1, 1});
        int posts = 0;
        // Cancel makes RunOptions return false, and neither the settings nor the panel may hear of
        // the clicks.
        QVERIFY(!peekar::RunOptions(settings, true, [&](unsigned, std::intptr_t) { ++posts; }));
        QCOMPARE(Values(settings), (std::vector<int>{1, 1, 0, 1, 1, 1, 1}));
        QCOMPARE(posts, 0);
    }

    void reductionBoxIsGreyWithoutAPaletteButKeepsItsValue_data() {
        QTest::addColumn<bool>("paletteScreen");
        QTest::addColumn<int>("reduce");
        QTest::newRow("true colour, on") << false << 1;
        QTest::newRow("true colour, off") << false << 0;
        QTest::newRow("palette, on") << true << 1;
    }
    void reductionBoxIsGreyWithoutAPaletteButKeepsItsValue() {
        QFETCH(bool, paletteScreen);
        QFETCH(int, reduce);
        FakeDialogs dialogs;
        bool enabled = false;
        bool checked = false;
        dialogs.modal = [&](QDialog& dialog) {
            dialog.show();
            QCheckBox* box = static_cast<COptionSheet&>(dialog).Page().CheckBox(COptionPage1::IdReduceColor);
            // Both states are copied out while the sheet exists; the test looks at them after
            // RunOptions has returned.
            enabled = box->isEnabled();
            checked = box->isChecked();
            dialog.accept();
            return dialog.result();
        };
        peekar::AppSettings settings = Settings({1, 1, 0, 1, 1, reduce});
        // No box is clicked, so no panel message is due and the callback can be left empty.
        QVERIFY(peekar::RunOptions(settings, paletteScreen, {}));
        QCOMPARE(enabled, paletteScreen);
        QCOMPARE(checked, reduce == 1);
        // A disabled box must still write its own value back on OK. With 1 stored and no palette,
        // the box is grey but checked, and 1 must remain.
        QCOMPARE(settings.ReduceColor, reduce);
    }

    // The caption, the one tab and its six boxes, and OK and Cancel only: a
    // property sheet without an Apply button.
    void sheetTexts() {
        COptionSheet sheet(false);
        QCOMPARE(sheet.windowTitle(), QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ ｼｰﾄ"));
        const QList<QTabWidget*> tabs = sheet.findChildren<QTabWidget*>();
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(tabs[0]->count(), 1);
        QCOMPARE(tabs[0]->tabText(0), QStringLiteral("オプション"));
        // The tab must hold the very page that Page() returns, since the other cases click their
        // boxes through it.
        QCOMPARE(tabs[0]->widget(0), static_cast<QWidget*>(&sheet.Page()));

        const struct {
            int id;
            const char* text;
        } boxes[] = {
            {COptionPage1::IdTopMost, "ｺﾝﾄﾛｰﾙｳｨﾝﾄﾞｳは常に前面"},
            {COptionPage1::IdFullPath, "ﾘｽﾄのﾌｧｲﾙ名はﾌﾙﾊﾟｽ"},
            {COptionPage1::IdFitToPicture, "画像にあわせてｳｨﾝﾄﾞｳを大きくする"},
            {COptionPage1::IdAutoScroll, "BMP,JPEGは自動的にスクロール"},
            {COptionPage1::IdUseDustBox, "ﾌｧｲﾙ削除はゴミ箱を使う"},
            {COptionPage1::IdReduceColor, "減色する（遅いけどきれい）"},
            {COptionPage1::IdExifOrientation, "写真はEXIFの向きに合わせて表示する"},
        };
        for (const auto& b : boxes) QCOMPARE(sheet.Page().CheckBox(b.id)->text(), QString::fromUtf8(b.text));
        // With the texts matched one by one above, the count rules out a further box that the list
        // does not name.
        QCOMPARE(sheet.Page().findChildren<QCheckBox*>().size(), 7);

        const QList<QDialogButtonBox*> buttonBoxes = sheet.findChildren<QDialogButtonBox*>();
        QCOMPARE(buttonBoxes.size(), 1);
        QCOMPARE(buttonBoxes[0]->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // No other push button anywhere in the sheet (an Apply button made
        // apart from the box included).
        const QList<QPushButton*> pushButtons = sheet.findChildren<QPushButton*>();
        QCOMPARE(pushButtons.size(), 2);
        for (QPushButton* b : pushButtons) {
            // A button that is not part of the box gets InvalidRole here and fails the check, so
            // counting alone does not have to prove where the two buttons belong.
            const QDialogButtonBox::ButtonRole role = buttonBoxes[0]->buttonRole(b);
            QVERIFY(role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::RejectRole);
        }
    }
};

QTEST_MAIN(OptionSheetTest)
#include "option_sheet_test.moc"
