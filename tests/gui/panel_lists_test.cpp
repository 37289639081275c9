// The panel's list controls: the folder list's entries, pictures, go-up and
// came-from selection and drawing; the result list's text, right-click
// forwarding and drag threshold; the clipboard and drag data.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "transfer/clipboard_drag.h"
#include "panel/file_list_box.h"
#include "panel/folder_list_box.h"
#include "panel/image_list.h"
#include "panel_fixture.h"

using namespace panel_test;
using namespace peekar;

namespace {

// Collects the texts shown to the user, in list order, so one comparison covers both content and
// sorting. GetText() gives the full path behind an entry instead.
QStringList Labels(const CFolderListBox& list) {
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i) out << list.LabelOf(i);
    return out;
}

// Builds the event by hand so that a test can choose which buttons count as held. A move is not
// caused by a button, hence Qt::NoButton as the button, with the held ones in `buttons`.
// sendEvent() delivers it before returning, so the result can be checked at once.
void SendMove(QWidget* w, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

}  // namespace

// One folder tree is built before the first test and only read afterwards, while each test that
// needs a panel makes its own, so selections and settings do not carry over. The tests drive the
// lists through their methods, through mouse events sent to the viewport, or through the panel's
// handlers. Menus, drags and message boxes are replaced by recording functions, so nothing waits
// for a user.
class PanelListsTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;
    std::string m_root;

private slots:
    void initTestCase() {
        m_home = std::make_unique<TempHome>();
        // Upper and lower case are mixed on purpose: plain byte order would put "Windows" and
        // "Zed" before "apps". The .keep files only make their folders exist, and plain.txt is
        // there to be left out of the folder list.
        m_root = MakeTree(m_home->path() + "/root",
                          {"Windows/System/f.txt", "apps/x.txt", "b/.keep", "Zed/.keep", "plain.txt"});
        // A link to a folder, which the list has to show among the real folders.
        std::filesystem::create_directory_symlink(m_root + "/apps", m_root + "/linked");
    }

    void folderEntriesSortedAfterTheFolderItself() {
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFolderListBox* list = panel.folderList();
        QVERIFY(list->ShowFolder(m_root, false));
        // The first entry is the shown folder itself under a go-up label; the others follow sorted
        // without regard to case.
        const QStringList expected = {"上の階層へ戻る", "apps", "b", "linked", "Windows", "Zed"};
        QCOMPARE(Labels(*list), expected);
        QCOMPARE(list->GetText(0), m_root);
        QCOMPARE(list->GetText(1), m_root + "/apps");
        // Picture 1 marks the go-up entry, picture 0 the subfolders.
        QCOMPARE(list->ImageOf(0), 1);
        for (int i = 1; i < list->GetCount(); ++i) QCOMPARE(list->ImageOf(i), 0);
        QCOMPARE(list->GetCurSel(), 0);
    }

    // With goUp false, ShowFolder shows the given path and selects its first entry. With goUp true
    // it shows the parent and selects the entry for the path it came from. So root/Windows with
    // goUp gives root as the first entry and root/Windows as the selection. For root/gone the
    // parent is still listed and the call returns true, but nothing matches, so nothing is
    // selected.
    void goUpSelectsTheFolderCameFrom() {
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFolderListBox* list = panel.folderList();
        struct Case {
            std::string path;
            bool goUp;
            std::string first;
            std::string selected;  // empty: no selection
            bool listed;
        };
        const Case cases[] = {
            {m_root + "/Windows", false, m_root + "/Windows", m_root + "/Windows", true},
            {m_root + "/Windows", true, m_root, m_root + "/Windows", true},
            // names that differ only in case still select the entry
            {m_root + "/WINDOWS", true, m_root, m_root + "/Windows", true},
            {m_root + "/gone", true, m_root, "", true},
            {m_root + "/Windows/System", false, m_root + "/Windows/System", m_root + "/Windows/System", true},
            {m_root + "/missing", false, m_root + "/missing", m_root + "/missing", false},
        };
        // All cases run on one list, so each also has to replace the entries and the selection
        // left by the one before.
        for (const Case& c : cases) {
            QCOMPARE(list->ShowFolder(c.path, c.goUp), c.listed);
            QCOMPARE(list->GetText(0), c.first);
            const int sel = list->GetCurSel();
            // A negative index means no selection and is turned into an empty string before
            // GetText() could be asked for it.
            QCOMPARE(sel < 0 ? std::string() : list->GetText(sel), c.selected);
        }
        // A folder without subfolders, or one that cannot be read, shows one entry.
        list->ShowFolder(m_root + "/Windows/System", false);
        QCOMPARE(list->GetCount(), 1);
        list->ShowFolder(m_root + "/missing", false);
        QCOMPARE(list->GetCount(), 1);
    }

    void doubleClicksOpenFoldersAndGoUp() {
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFolderListBox* list = panel.folderList();
        list->ShowFolder(m_root, false);
        const int windows = static_cast<int>(Labels(*list).indexOf(QStringLiteral("Windows")));
        // indexOf() gives -1 for a missing label, and 0 would be the go-up entry; neither may be
        // double-clicked as the Windows folder.
        QVERIFY(windows > 0);
        auto doubleClick = [&](int row) {
            list->setCurrentRow(row);
            const QRect r = list->visualItemRect(list->item(row));
            // Item views take their mouse input on the viewport, and visualItemRect() is in the
            // viewport's coordinates, so the centre needs no mapping.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        };
        doubleClick(windows);
        QCOMPARE(list->GetText(0), m_root + "/Windows");
        QCOMPARE(list->GetCurSel(), 0);
        QCOMPARE(list->LabelOf(0), QStringLiteral("上の階層へ戻る"));
        // Goes back through the first entry, which also has to leave the folder just left
        // selected.
        doubleClick(0);
        QCOMPARE(list->GetText(0), m_root);
        QCOMPARE(list->GetText(list->GetCurSel()), m_root + "/Windows");
    }

    void rootShowsTheDriveAndStaysOnGoingUp() {
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFolderListBox* list = panel.folderList();
        list->ShowFolder("/", false);
        QCOMPARE(list->LabelOf(0), QStringLiteral("/"));
        // The root has no folder above it, so its entry carries neither the go-up label nor the
        // go-up picture.
        QVERIFY(list->ImageOf(0) != 1);
        // This reads the machine's real root, so it counts on at least one folder there and names
        // none.
        QVERIFY(list->GetCount() > 1);
        // rfind() with position 0 can match only at the start, so this tests that the path begins
        // with a slash. The next check catches a name joined to "/" with a second slash, such as
        // "//usr".
        QCOMPARE(list->GetText(1).rfind('/', 0), 0u);
        QVERIFY(list->GetText(1).find("//") == std::string::npos);
        // Going up from "/" has to stay there, with its own entry selected.
        list->ShowFolder(list->GetText(0), true);
        QCOMPARE(list->GetText(0), std::string("/"));
        QCOMPARE(list->GetCurSel(), 0);
    }

    // Draws single rows into an image and reads back pixels, which needs no visible window. The
    // grey fill shows which parts the drawing left untouched.
    void folderItemsDrawImageIndentedAndSelectedText() {
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFolderListBox* list = panel.folderList();
        list->ShowFolder(m_root, false);
        const int h = list->itemHeight();
        QCOMPARE(h, 16);
        QImage image(200, h, QImage::Format_RGB32);
        const QColor window = list->palette().color(QPalette::Base);
        for (int row : {0, 1}) {
            image.fill(Qt::gray);
            QPainter p(&image);
            list->DrawItem(p, QRect(0, 0, 200, h), row, true);
            p.end();
            // The first entry's picture starts at 2, a subfolder's 16 further right at 18. The
            // text cell follows the 16-pixel picture and a gap of 2, so it starts at 20 or 36.
            const int imageX = row == 0 ? 2 : 18;
            const int textX = imageX + 16 + 2;
            // the picture: something other than the grey under it
            bool drawn = false;
            for (int x = imageX; x < imageX + 16; ++x)
                drawn = drawn || image.pixelColor(x, h / 2) != QColor(Qt::gray);
            QVERIFY(drawn);
            QCOMPARE(image.pixelColor(imageX - 1, h / 2), QColor(Qt::gray));
            // the dashed rectangle traces the text cell
            bool dashed = false;
            // Dashes leave gaps, so one matching pixel anywhere in the cell's left column is
            // enough.
            for (int y = 0; y < h; ++y) dashed = dashed || image.pixelColor(textX, y) == QColor(128, 0, 0);
            QVERIFY(dashed);
            QVERIFY(image.pixelColor(textX - 1, h / 2) != QColor(128, 0, 0));
            // the cell is painted teal and nothing left of it is
            bool teal = false;
            // The text covers part of the cell, so one teal pixel along the middle line is enough.
            for (int x = textX; x < 200; ++x) teal = teal || image.pixelColor(x, h / 2) == QColor(0, 128, 128);
            QVERIFY(teal);
            QVERIFY(image.pixelColor(textX - 1, h / 2) != QColor(0, 128, 128));
            Q_UNUSED(window);
        }
        // unselected: neither the teal cell nor the dashes
        image.fill(Qt::gray);
        QPainter p(&image);
        list->DrawItem(p, QRect(0, 0, 200, h), 1, false);
        p.end();
        // Here every pixel is checked, since a selection colour anywhere would be wrong on an
        // unselected row.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 200; ++x) {
                QVERIFY(image.pixelColor(x, y) != QColor(128, 0, 0));
                QVERIFY(image.pixelColor(x, y) != QColor(0, 128, 128));
            }
    }

    // Folder rows are as tall as the images (16) or a line of the list's
    // font where that is taller, so no name is clipped.
    void folderRowsHoldALineOfTheFont_data() {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("small font: the image height") << 8;
        QTest::newRow("large font: a line of text") << 40;
    }
    void folderRowsHoldALineOfTheFont() {
        QFETCH(int, pixelSize);
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFolderListBox* list = panel.folderList();
        QFont font = list->font();
        font.setPixelSize(pixelSize);
        // The font is set before the folder is shown, so the rows are filled in with the new font
        // already in place.
        list->setFont(font);
        list->ShowFolder(m_root, false);
        QVERIFY(list->count() > 1);
        const int expected = std::max(16, QFontMetrics(font).height());
        QCOMPARE(list->itemHeight(), expected);
        // itemHeight() is what the list reports, this is what the view really lays out, and the
        // two have to agree. The view may do its layout later, hence the retry.
        QTRY_COMPARE(list->visualItemRect(list->item(1)).height(), expected);
    }

    void resultListShowsNameOrFullPath() {
        AppSettings s = Settings(m_root);
        s.MainListFullPath = 0;
        CPanelDlg panel(s);
        CFileListBox* list = panel.resultList();
        list->AddString("/c/a/b.gif");
        QCOMPARE(list->DisplayText(0), QStringLiteral("b.gif"));
        // The switch is made once by a posted message, which takes effect only when the event loop
        // runs and so needs the wait, and once by a direct call, which takes effect at once.
        PostMessageTo(&panel, WM_SETFULLPATH, 1, 0);
        QTRY_VERIFY(list->fullPath());
        QCOMPARE(list->DisplayText(0), QStringLiteral("/c/a/b.gif"));
        panel.OnSetFullPath(0);
        QCOMPARE(list->DisplayText(0), QStringLiteral("b.gif"));
        // Only the display changes; the stored path stays whole for copying and dragging.
        QCOMPARE(list->GetText(0), std::string("/c/a/b.gif"));
    }

    void rightClickReachesThePanelAtTheListOffset() {
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFileListBox* list = panel.resultList();
        QPoint menuAt;
        int menus = 0;
        SetMenuFunction([&](QMenu&, const QPoint& p) {
            menuAt = p;
            ++menus;
            return static_cast<QAction*>(nullptr);
        });
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QTRY_COMPARE(handled.size(), 1);
        QCOMPARE(handled[0][0].toUInt(), WM_RBUTTONUP);
        // The click is at (5, 5) in the list, but the panel has to receive it in its own
        // coordinates, so the list's position is added. For a list at (10, 40) that would be (15,
        // 45).
        const QPoint expected = list->pos() + QPoint(5, 5);
        const qintptr l = handled[0][2].value<qintptr>();
        // The third signal argument packs both coordinates into one number, which the two helpers
        // take apart again.
        QCOMPARE(QPoint(PointParamX(l), PointParamY(l)), expected);
        QCOMPARE(menus, 1);
        QCOMPARE(menuAt, panel.mapToGlobal(expected));
        SetMenuFunction({});
    }

    // The distance is compared as a sum of squares against 10 * 10 = 100, so direction does not
    // matter: (-8, -6) gives 64 + 36 = 100 and drags. Besides the distance, a drag needs a
    // selected entry and the left button held during the move.
    void dragStartsTenPixelsFromThePress() {
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFileListBox* list = panel.resultList();
        list->AddString("/p/one.bmp");
        list->AddString("/p/two.bmp");
        std::vector<std::string> dragged;
        // Stands in for the real drag and records the path. dragging() has to be true during this
        // call and false again after the release.
        list->SetDragFunction([&](const std::string& path) {
            QVERIFY(list->dragging());
            dragged.push_back(path);
        });
        const QPoint press = list->visualRect(list->model()->index(1, 0)).center();
        struct Case {
            QPoint offset;
            bool selected;
            Qt::MouseButtons buttons;
            bool drags;
        };
        const Case cases[] = {
            {{6, 7}, true, Qt::LeftButton, false},   // 85: under the threshold
            {{6, 8}, true, Qt::LeftButton, true},    // 100: at it
            {{-8, -6}, true, Qt::LeftButton, true},
            {{6, 8}, false, Qt::LeftButton, false},  // nothing selected
            {{6, 8}, true, Qt::NoButton, false},     // button not held
        };
        for (const Case& c : cases) {
            dragged.clear();
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, press);
            // The press itself selects the row under it, so the selection can only be cleared
            // after it.
            if (!c.selected) list->SetCurSel(-1);
            SendMove(list->viewport(), press + c.offset, c.buttons);
            // Ends the press in each case, so that the next one starts fresh on the same list.
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, press + c.offset);
            QCOMPARE(dragged.size(), c.drags ? 1u : 0u);
            if (c.drags) QCOMPARE(dragged[0], std::string("/p/two.bmp"));
            QVERIFY(!list->dragging());
        }
    }

    void clipboardGetsTheTextAsPlainUtf8() {
        const struct {
            // An empty text has to be accepted too, and has to leave data on the clipboard.
            std::string text;
        } cases[] = {{"/tmp/a.gif"}, {""}, {"/画像/ﾌｧｲﾙ.jpg"}};
        for (const auto& c : cases) {
            QVERIFY(CopyTextToClipboard(c.text));
            // The clipboard owns this object and a later copy may replace it, so it is fetched
            // anew for each text.
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            QVERIFY(data);
            QCOMPARE(data->text(), QString::fromStdString(c.text));
        }
    }

    void doubleClickOffersToCopyTheFullPath() {
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFileListBox* list = panel.resultList();
        list->AddString("/q/r s.jpg");
        list->SetCurSel(0);
        MessageBoxes boxes;
        // A known text first, so that answering No can be seen to leave the clipboard alone.
        QVERIFY(CopyTextToClipboard("before"));
        boxes.answer = QMessageBox::No;
        // Calls the panel's handler with the list's double-click code, so no mouse events are
        // needed.
        panel.OnCommand(PanelId::ResultList, LBN_DBLCLK);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        boxes.answer = QMessageBox::Yes;
        panel.OnCommand(PanelId::ResultList, LBN_DBLCLK);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/q/r s.jpg"));
        // One question for each double click; copying after Yes shows no further box.
        QCOMPARE(boxes.shown.size(), 2u);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("ファイル名をクリップボードにコピーしますか？"));
        QCOMPARE(boxes.shown[0].caption, QStringLiteral("Peekar"));
    }

    // A path whose name is not UTF-8 (Shift_JIS bytes 0x82 0xA0) reaches the
    // clipboard with its bytes; only a reader that wants text sees U+FFFD.
    void clipboardKeepsTheBytesOfANameThatIsNotUtf8() {
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFileListBox* list = panel.resultList();
        // The dot is not a hex digit, so it ends the \xA0 escape.
        const std::string raw = "/cd/\x82\xA0.jpg";
        list->AddString(raw);
        list->SetCurSel(0);
        MessageBoxes boxes;
        // MessageBoxes answers Yes unless told otherwise, so this copies.
        panel.OnCommand(PanelId::ResultList, LBN_DBLCLK);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->data(QStringLiteral("text/plain")), QByteArray::fromStdString(raw));
        QVERIFY(!data->hasFormat(QStringLiteral("text/plain;charset=utf-8")));
        // Neither byte is valid UTF-8 on its own, so each becomes one replacement character.
        QCOMPARE(data->text(), QStringLiteral("/cd/\uFFFD\uFFFD.jpg"));
    }

    // Dragging an entry out hands over a URI of the name's bytes.
    void dragOutKeepsTheBytesOfTheName_data() {
        // The paths are byte arrays because a QString could not carry bytes that are not valid
        // text.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("uriList");
        // Each byte outside ASCII is written as % and two hex digits, a space as %20, and each URI
        // ends with CR LF.
        QTest::newRow("Shift_JIS bytes") << QByteArray("/cd/\x82\xA0.jpg") << QByteArray("file:///cd/%82%A0.jpg\r\n");
        QTest::newRow("UTF-8 text") << QByteArray("/x/\xE7\x94\xBB 1.jpg") << QByteArray("file:///x/%E7%94%BB%201.jpg\r\n");
    }
    void dragOutKeepsTheBytesOfTheName() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, uriList);
        AppSettings s = Settings(m_root);
        CPanelDlg panel(s);
        CFileListBox* list = panel.resultList();
        list->AddString("/p/before.bmp");
        list->AddString(path.toStdString());
        std::vector<QByteArray> dragged;
        list->SetDragFunction([&](const std::string& p) {
            // Builds the data a drag would hand over without starting one. The caller owns the
            // returned object, so the unique_ptr frees it.
            std::unique_ptr<QMimeData> data(MakeDragMimeData({p}));
            if (data) dragged.push_back(data->data(QStringLiteral("text/uri-list")));
        });
        const QPoint press = list->visualRect(list->model()->index(1, 0)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, press);
        // Ten pixels straight down is exactly the distance at which a drag starts.
        SendMove(list->viewport(), press + QPoint(0, 10), Qt::LeftButton);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, press + QPoint(0, 10));
        // Data that came back null is not recorded, so this check fails in that case as well.
        QCOMPARE(dragged.size(), 1u);
        QCOMPARE(dragged[0], uriList);
    }

    void dragDataIsAUriListOfTheFiles() {
        std::unique_ptr<QMimeData> data(MakeDragMimeData({"/tmp/a b.gif", "/x/画.jpg"}));
        QVERIFY(data);
        QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile("/tmp/a b.gif"), QUrl::fromLocalFile("/x/画.jpg")}));
        const QByteArray list = data->data(QStringLiteral("text/uri-list"));
        QVERIFY(list.startsWith("file:///tmp/a%20b.gif\r\n"));
        // Plain text is optional here, but if it is offered it has to contain the file's name.
        QVERIFY(!data->hasFormat(QStringLiteral("text/plain")) || data->text().contains("a b.gif"));
    }
};

QTEST_MAIN(PanelListsTest)
#include "panel_lists_test.moc"
