// The delegate of the panel's owner-drawn list views: every row is painted
// by the list's own DrawItem and is the list's item height high.
#pragma once

#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

template <class List>
class ListItemDelegate final : public QStyledItemDelegate {
public:
    explicit ListItemDelegate(List* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_list->DrawItem(*painter, option.rect, index.row(), option.state.testFlag(QStyle::State_Selected));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(1, m_list->itemHeight());
    }

private:
    List* m_list;
};
