// The panel's link to the viewer window: the viewer object g_viewWnd and the
// result list as the viewer reads it.
#pragma once

#include <string>

#include "panel/file_list_box.h"

#include "viewer/result_list.h"
#include "viewer/view_wnd.h"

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
