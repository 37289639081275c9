#include "panel/kind_list.h"

#include <QListWidget>

#include "model/file_kind.h"

namespace peekar {

QStringList KindLabels() {
    QStringList labels;
    for (const KindRow& kind : KindTable())
        labels << QString::fromUtf8(kind.label.data(), static_cast<qsizetype>(kind.label.size()));
    return labels;
}

void FillKindList(QListWidget* list) {
    list->clear();
    list->addItems(KindLabels());
}

}  // namespace peekar
