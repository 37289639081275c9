// COptionSheet and its one page COptionPage1: seven settings as check boxes,
// with OK and Cancel (no Apply). RunOptions runs the sheet and applies what
// the user chose.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

#include "model/app_settings.h"

class QCheckBox;
class QTabWidget;

namespace peekar {

// The panel's messages that carry a changed option (wParam: the new value).
namespace OptionMessage {
inline constexpr unsigned SetTopMost = 1128;
inline constexpr unsigned SetFullPath = 1129;
}  // namespace OptionMessage

}  // namespace peekar

class COptionPage1 : public QWidget {
    Q_OBJECT
public:
    enum ControlId : int {
        IdTopMost = 1012,
        IdFullPath = 1017,
        IdFitToPicture = 1018,
        IdAutoScroll = 1019,
        IdUseDustBox = 1020,
        IdReduceColor = 1021,
        IdExifOrientation = 1022,
    };

    explicit COptionPage1(QWidget* parent = nullptr);

    // Check boxes from the members (save false) or members from the check boxes.
    void DoDataExchange(bool save);
    // Fills the boxes; on a screen without a palette the colour reduction box
    // is disabled (its value still shown and kept).
    void OnInitDialog(bool paletteScreen);
    QCheckBox* CheckBox(int id) const;

    int m_topMost = 0;
    int m_mainListFullPath = 0;
    int m_fitToPicture = 0;
    int m_autoScroll = 0;
    int m_useDustBox = 0;
    int m_reduceColor = 0;
    int m_exifOrientation = 0;

private:
    int* Member(int id);
    QCheckBox* m_boxes[7] = {};
};

class COptionSheet : public QDialog {
    Q_OBJECT
public:
    explicit COptionSheet(bool paletteScreen, QWidget* parent = nullptr);

    COptionPage1& Page() { return *m_page; }
    // OK: takes the boxes' values into the page's members and closes.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* m_tabs = nullptr;
    COptionPage1* m_page = nullptr;
    bool m_paletteScreen = false;
    bool m_initialised = false;
};

namespace peekar {

// Runs the sheet over `settings`. On OK: a changed TopMost or
// MainListFullPath is stored and posted to the panel with its new value; the
// other five are stored as they are. Cancel changes nothing. Returns whether
// the sheet ended with OK.
bool RunOptions(AppSettings& settings, bool paletteScreen,
                const std::function<void(unsigned msg, std::intptr_t wParam)>& post,
                QWidget* parent = nullptr);

}  // namespace peekar
