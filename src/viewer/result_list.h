// What the viewer needs of the panel's result list: the entries by index
// (each a file's full path) and the selection. The panel's list implements
// it; the viewer never owns it.
#pragma once

#include <string>

namespace peekar {

class ResultList {
public:
    virtual ~ResultList() = default;

    // Number of entries.
    virtual int GetCount() const = 0;
    // The text of entry index (its full path); empty outside the list.
    virtual std::string GetText(int index) const = 0;
    // The selected index, -1 when nothing is selected.
    virtual int GetCurSel() const = 0;
    // Selects index directly, without notifying the panel.
    virtual void SetCurSel(int index) = 0;
};

}  // namespace peekar
