// The delegates of the panel's lists. Owner-drawn lists: every row is
// painted by the list's own DrawItem and is the list's item height high.
// Every list marks its current entry while it has the keyboard focus.
#pragma once

#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include "panel/owner_draw.h"

template <class List>
class ListItemDelegate final : public QStyledItemDelegate {
public:
    explicit ListItemDelegate(List* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_list->DrawItem(*painter, option.rect, index.row(), option.state.testFlag(QStyle::State_Selected));
        if (option.state.testFlag(QStyle::State_HasFocus)) peekar::DrawFocusMark(*painter, option.rect);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(1, m_list->itemHeight());
    }

private:
    List* m_list;
};

// The kind list's rows keep the style's drawing; the focus mark is added.
class FocusMarkDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        plain.state.setFlag(QStyle::State_HasFocus, false);
        QStyledItemDelegate::paint(painter, plain, index);
        if (option.state.testFlag(QStyle::State_HasFocus)) peekar::DrawFocusMark(*painter, option.rect);
    }
};
