// CPathLabel: a centred text label for paths in a fixed rectangle. A path
// has no spaces to wrap at, so it is wrapped anywhere; one too long for the
// rectangle loses characters from its middle (shown as "…"), keeping the
// start and the file name, so it never runs into the controls below it.
#pragma once

#include <QLabel>

class CPathLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The text as drawn: the whole text when it fits, else its shortened form.
    QString shownText() const;
    // The flags the text is laid out with.
    static constexpr int kFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere;

protected:
    void paintEvent(QPaintEvent* event) override;
};
