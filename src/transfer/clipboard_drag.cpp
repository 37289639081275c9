#include "transfer/clipboard_drag.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

#include "model/file_uri.h"
#include "model/native_path.h"
#include "transfer/drop_blocks.h"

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
    SetPlainText(*data, std::string_view(reinterpret_cast<const char*>(block->data()), block->size() - 1));
    clipboard->setMimeData(data);
    return true;
}

void SetPlainText(QMimeData& data, std::string_view text) {
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    data.setData(QStringLiteral("text/plain"), bytes);
    if (SurvivesQString(text)) data.setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
}

void SetUriList(QMimeData& data, const std::vector<std::string>& names) {
    QByteArray list;
    for (const std::string& name : names) {
        list += QByteArray::fromStdString(FileUriFromPath(name));
        list += "\r\n";
    }
    data.setData(QStringLiteral("text/uri-list"), list);
}

QMimeData* MakeDragMimeData(const std::vector<std::string>& paths) {
    const std::optional<ByteBlock> block = MakeDropFiles(paths);
    if (!block) return nullptr;
    auto* data = new QMimeData;
    const std::vector<std::string> names = DropFileNames(*block);
    SetUriList(*data, names);
    // The paths as text too, one a line, for receivers that take text only.
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "\n") + name;
    SetPlainText(*data, text);
    return data;
}

void DragFilesOut(QWidget* source, const std::vector<std::string>& paths) {
    QMimeData* data = MakeDragMimeData(paths);
    if (data == nullptr) return;
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    const QPixmap cursor(QString::fromLatin1(kDragCursor));
    if (!cursor.isNull()) drag->setDragCursor(cursor, Qt::CopyAction);
    // The drag object is not ours to delete: the receiver may ask for the
    // data after the drop, and the platform keeps the object (and so the
    // data) until then.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

}  // namespace peekar
