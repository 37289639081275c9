// Filling the panel's kind list with the nine kinds, in kind order.
#pragma once

#include <QStringList>

class QListWidget;

namespace peekar {

// The labels of the kinds 0..8.
QStringList KindLabels();

// Empties the list and adds the nine labels; the caller selects row 0.
void FillKindList(QListWidget* list);

}  // namespace peekar
