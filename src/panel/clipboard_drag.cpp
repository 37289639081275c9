/*
 * Wraps text and file names in Qt MIME data for the clipboard and for drags. Both pass through a
 * block from drop_blocks first, so what is handed out is what the block holds. When no block can
 * be made, the clipboard is emptied and a drag does not start.
 */
#include "panel/clipboard_drag.h"

#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include "panel/drop_blocks.h"
#include "panel/image_list.h"

namespace peekar {

bool CopyTextToClipboard(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    const std::optional<ByteBlock> block = MakeTextBlock(text);
    if (!block) {
        clipboard->clear();
        return true;
    }
    auto* data = new QMimeData;
    // The block without its closing zero: text/plain carries no terminator.
    data->setData(QStringLiteral("text/plain;charset=utf-8"),
                  QByteArray(reinterpret_cast<const char*>(block->data()),
                             static_cast<qsizetype>(block->size() - 1)));
    // This form goes through a QString, which replaces invalid UTF-8, while the entry above keeps
    // the bytes as they are.
    data->setText(QString::fromUtf8(reinterpret_cast<const char*>(block->data()),
                                    static_cast<qsizetype>(block->size() - 1)));
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
    return true;
}

// The caller owns the result until it passes it on, as DragFilesOut does to its QDrag.
QMimeData* MakeDragMimeData(const std::vector<std::string>& paths) {
    const std::optional<ByteBlock> block = MakeDropFiles(paths);
    if (!block) return nullptr;
    QList<QUrl> urls;
    for (const std::string& name : DropFileNames(*block)) {
        urls.push_back(QUrl::fromLocalFile(
            QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())))));
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void DragFilesOut(QWidget* source, const std::vector<std::string>& paths) {
    QMimeData* data = MakeDragMimeData(paths);
    if (data == nullptr) return;
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    const QPixmap cursor(QString::fromLatin1(kCursor146));
    if (!cursor.isNull()) drag->setDragCursor(cursor, Qt::CopyAction);
    // exec returns only when the drag has ended, so the drag object, which owns the data, can be
    // released right after it.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    drag->deleteLater();
}

}  // namespace peekar
