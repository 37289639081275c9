// CKeyFilter: the application-wide keyboard rules. Enter and Escape never act
// in the program's own windows and dialogs (in a menu they close it and run
// the highlighted item, as everywhere); Ctrl+C and Ctrl+Insert also send the
// copy command to the focused window (the key still reaches it); F1 asks for
// help.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

namespace peekar {

class CKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit CKeyFilter(std::function<void()> onHelp = {}, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onHelp;
};

}  // namespace peekar
