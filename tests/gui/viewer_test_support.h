// Shared pieces of the viewer's widget tests: a result list the tests fill,
// a recorder of the messages the viewer posts, and small helpers.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QImage>
#include <QTest>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "viewer/command_event.h"
#include "viewer/result_list.h"
#include "viewer/view_wnd.h"

class FakeResultList : public peekar::ResultList {
public:
    std::vector<std::string> entries;
    int selection = -1;

    int GetCount() const override { return static_cast<int>(entries.size()); }
    std::string GetText(int index) const override {
        if (index < 0 || index >= GetCount()) return {};
        return entries[static_cast<std::size_t>(index)];
    }
    int GetCurSel() const override { return selection; }
    void SetCurSel(int index) override { selection = index; }
};

struct PostedMessage {
    unsigned msg;
    std::intptr_t wParam;
    bool operator==(const PostedMessage&) const = default;
};

struct ViewerHarness {
    peekar::AppSettings settings;
    FakeResultList list;
    std::vector<unsigned int> iconIndexes;
    std::vector<PostedMessage> posted;
    std::vector<std::string> opened;
    CViewWnd* view = nullptr;

    ViewerHarness() {
        view = new CViewWnd(settings);
        view->Attach(&list, &iconIndexes, nullptr);
        view->SetPanelPoster([this](unsigned msg, std::intptr_t w, std::intptr_t) {
            posted.push_back({msg, w});
        });
        view->SetShellOpen([this](const std::string& path) { opened.push_back(path); });
        view->Create(QRect(10, 10, 420, 360));
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    ~ViewerHarness() {
        view->AllowClose();
        delete view;
    }
    ViewerHarness(const ViewerHarness&) = delete;
    ViewerHarness& operator=(const ViewerHarness&) = delete;

    void SetEntries(std::vector<std::string> paths) {
        list.entries = std::move(paths);
        iconIndexes.assign(list.entries.size(), 0);
    }

    bool SetClient(int width, int height) {
        view->ResizeClient(width, height);
        return QTest::qWaitFor([&] { return view->ClientSize() == QSize(width, height); }, 2000);
    }

    // Runs pending events and paints the client now; returns what the screen shows.
    QImage Paint() {
        QCoreApplication::processEvents();
        view->Client()->repaint();
        QCoreApplication::processEvents();
        return view->Client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    int Count(unsigned msg) const {
        int n = 0;
        for (const PostedMessage& m : posted) n += m.msg == msg ? 1 : 0;
        return n;
    }
};

// Waits until the picture a Show call asked for is decoded and handed to
// the screen (its paint still to come: the events that paint are left
// queued), and gives the call's outcome: 1 shown (a GIF: loaded), 0 not;
// -1 when it never came.
inline int WaitShown(CViewWnd& view, int started) {
    if (started == 0) return 0;
    QDeadlineTimer deadline(20000);
    while (view.PictureDecoding()) {
        if (deadline.hasExpired()) return -1;
        // Only the worker's hand-over: no paint runs here.
        QCoreApplication::sendPostedEvents(&view, QEvent::MetaCall);
        QThread::msleep(1);
    }
    return view.ShowResult();
}

inline std::uint32_t Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

// The interval the event dispatcher runs `object`'s timer `timerId` at, in
// ms; -1 when no such timer is registered.
inline int RegisteredInterval(QObject* object, int timerId) {
    for (const QAbstractEventDispatcher::TimerInfo& timer :
         QAbstractEventDispatcher::instance()->registeredTimers(object))
        if (timer.timerId == timerId) return timer.interval;
    return -1;
}

// Records the numbered commands that reach the application object.
struct AppCommandRecorder : QObject {
    std::vector<int> ids;
    AppCommandRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~AppCommandRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == peekar::CommandEvent::EventType())
            ids.push_back(static_cast<peekar::CommandEvent*>(event)->id());
        return false;
    }
};
