/*
 * Converts the UTF-8 label of each kind to a Qt string and fills a list widget with them, so that
 * a row number equals its kind number.
 */
#include "panel/kind_list.h"

#include <QListWidget>

#include "model/file_kind.h"

namespace peekar {

QStringList KindLabels() {
    QStringList labels;
    for (int kind = 0; kind < FileKind::Count; ++kind) {
        const std::string_view label = KindLabel(kind);
        labels << QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    }
    return labels;
}

void FillKindList(QListWidget* list) {
    list->clear();
    list->addItems(KindLabels());
}

}  // namespace peekar
