// The panel's link to the viewer window: the viewer object g_viewWnd and the
// result list as the viewer reads it.
#pragma once

#include <string>

#include "panel/file_list_box.h"

#if __has_include("viewer/view_wnd.h")
#include "viewer/result_list.h"
#include "viewer/view_wnd.h"
#else
// Until the viewer window is part of the build, a plain frame window stands
// in for it, with the calls the panel makes doing nothing.
#include <QMainWindow>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/app_settings.h"

namespace peekar {
class ResultList {
public:
    virtual ~ResultList() = default;
    virtual int GetCount() const = 0;
    virtual std::string GetText(int index) const = 0;
    virtual int GetCurSel() const = 0;
    virtual void SetCurSel(int index) = 0;
};
using PanelPoster = std::function<void(unsigned msg, std::intptr_t wParam, std::intptr_t lParam)>;
}  // namespace peekar

class CViewWnd : public QMainWindow {
public:
    explicit CViewWnd(peekar::AppSettings& settings, QWidget* parent = nullptr)
        : QMainWindow(parent), m_settings(settings) {
        setWindowTitle(QStringLiteral("Peekar"));
    }
    ~CViewWnd() override {
        const QRect r = geometry();
        m_settings.VLeft = r.left();
        m_settings.VTop = r.top();
        m_settings.VRight = r.left() + r.width();
        m_settings.VBottom = r.top() + r.height();
    }
    void Create(const QRect& windowRect) {
        setGeometry(windowRect);
        show();
    }
    void Attach(peekar::ResultList*, const std::vector<unsigned int>*, QWidget*) {}
    void SetPanelPoster(peekar::PanelPoster) {}
    void SetKind(int) {}
    void SetSpeed(unsigned int) {}
    void ShowFrom(int) {}
    bool GetVisibleRange(int&, int&) const { return false; }
    void GetGridSize(int& rows, int& columns) const { rows = columns = 1; }
    void DrawSelection() {}
    int ShowBitmap(int, int, std::atomic<int>*) { return 0; }
    int ShowJpeg(int, int, std::atomic<int>*) { return 0; }
    int ShowGif(int, std::atomic<int>*, int) { return 0; }
    void HideScrollBars() {}
    void AllowClose() {}

private:
    peekar::AppSettings& m_settings;
};
#endif

namespace peekar {

// The result list as the viewer reads it.
class ResultListAccess final : public ResultList {
public:
    explicit ResultListAccess(CFileListBox& list) : m_list(list) {}
    int GetCount() const override { return m_list.GetCount(); }
    std::string GetText(int index) const override { return m_list.GetText(index); }
    int GetCurSel() const override { return m_list.GetCurSel(); }
    void SetCurSel(int index) override { m_list.SetCurSel(index); }

private:
    CFileListBox& m_list;
};

}  // namespace peekar

// The one viewer window, alive from the panel's initialisation to its end.
extern CViewWnd* g_viewWnd;
