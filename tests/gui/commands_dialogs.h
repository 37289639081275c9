// A dialog provider for widget tests: answers save dialogs and message boxes
// from queued answers, records what was asked, runs modal dialogs through a
// test's function and keeps dragged data instead of running a drag loop.
#pragma once

#include <QDialog>
#include <QMimeData>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/dialog_provider.h"

struct AskedSave {
    QString filter;  // the first type offered
    QString title;
    std::string initialFolder;
    QStringList types;  // every type offered
};

struct AskedMessage {
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons;
};

class FakeDialogs : public peekar::DialogProvider {
public:
    std::deque<std::optional<std::string>> saveAnswers;  // empty queue: cancel
    std::deque<int> typeAnswers;  // the type chosen in a dialog of several; empty queue: the first
    std::deque<QMessageBox::StandardButton> messageAnswers;  // empty queue: Cancel
    std::function<int(QDialog&)> modal;                  // unset: the dialog is rejected
    std::vector<AskedSave> saves;
    std::vector<AskedMessage> messages;
    std::vector<std::unique_ptr<QMimeData>> drags;

    FakeDialogs() { peekar::SetDialogProvider(this); }
    ~FakeDialogs() override { peekar::SetDialogProvider(nullptr); }
    FakeDialogs(const FakeDialogs&) = delete;
    FakeDialogs& operator=(const FakeDialogs&) = delete;

    std::optional<std::string> SaveFileName(QWidget*, const QString& filter, const QString& title,
                                            const std::string& initialFolder) override {
        saves.push_back({filter, title, initialFolder, QStringList{filter}});
        return NextSaveAnswer();
    }
    std::optional<peekar::SaveChoice> SaveFileOfType(QWidget*, const QStringList& types,
                                                     const QString& title,
                                                     const std::string& initialFolder) override {
        saves.push_back({types.value(0), title, initialFolder, types});
        const std::optional<std::string> path = NextSaveAnswer();
        if (!path) return std::nullopt;
        int type = 0;
        if (!typeAnswers.empty()) {
            type = typeAnswers.front();
            typeAnswers.pop_front();
        }
        return peekar::SaveChoice{*path, type};
    }
    QMessageBox::StandardButton MessageBox(QWidget*, const QString& text, const QString& caption,
                                           QMessageBox::StandardButtons buttons) override {
        messages.push_back({text, caption, buttons});
        if (messageAnswers.empty()) return QMessageBox::Cancel;
        const QMessageBox::StandardButton answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    int RunModal(QDialog& dialog) override {
        if (!modal) return QDialog::Rejected;
        return modal(dialog);
    }
    void Drag(QWidget*, QMimeData* data) override { drags.emplace_back(data); }

private:
    std::optional<std::string> NextSaveAnswer() {
        if (saveAnswers.empty()) return std::nullopt;
        std::optional<std::string> answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
};

// Points HOME and the XDG folders at a temporary folder for the whole test run.
inline void UseTemporaryHome(const QTemporaryDir& home) {
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_RUNTIME_DIR", root);
}
