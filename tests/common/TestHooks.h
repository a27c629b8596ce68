// Scoped helpers for tests: answer message boxes, file dialogs and modal forms without
// showing them, record what was asked, and put the previous hooks back afterwards.
#pragma once

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TForm.h"

#include <deque>
#include <vector>

namespace ui {

class MessageBoxRecorder
{
public:
    // Boxes get the queued answers in turn, then their default button.
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    void Answer(int id) { answers_.push_back(id); }
    const std::vector<MessageBoxRequest> &Requests() const { return requests_; }
    QStringList Texts() const;

private:
    MessageBoxHook previous_;
    std::deque<int> answers_;
    std::vector<MessageBoxRequest> requests_;
};

class FileDialogRecorder
{
public:
    // Dialogs get the queued answers in turn (nullopt: cancelled), then are cancelled.
    FileDialogRecorder();
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder &) = delete;
    FileDialogRecorder &operator=(const FileDialogRecorder &) = delete;

    void Answer(std::optional<FileDialogResult> answer) { answers_.push_back(std::move(answer)); }
    const std::vector<FileDialogRequest> &Requests() const { return requests_; }

private:
    FileDialogHook previous_;
    std::deque<std::optional<FileDialogResult>> answers_;
    std::vector<FileDialogRequest> requests_;
};

class ScopedModalFormHook
{
public:
    explicit ScopedModalFormHook(ModalFormHook hook) : previous_(SetModalFormHook(std::move(hook))) {}
    ~ScopedModalFormHook() { SetModalFormHook(std::move(previous_)); }
    ScopedModalFormHook(const ScopedModalFormHook &) = delete;
    ScopedModalFormHook &operator=(const ScopedModalFormHook &) = delete;

private:
    ModalFormHook previous_;
};

} // namespace ui

#include "platform/ui/FontColorDialogs.h"

namespace ui {

// Font and colour dialogs get the queued answers in turn (nullopt: cancelled), then are
// cancelled; what they were shown with is kept.
class FontDialogRecorder
{
public:
    FontDialogRecorder();
    ~FontDialogRecorder();
    FontDialogRecorder(const FontDialogRecorder &) = delete;
    FontDialogRecorder &operator=(const FontDialogRecorder &) = delete;

    void Answer(std::optional<FontChoice> answer) { answers_.push_back(std::move(answer)); }
    const std::vector<FontChoice> &Requests() const { return requests_; }

private:
    FontDialogHook previous_;
    std::deque<std::optional<FontChoice>> answers_;
    std::vector<FontChoice> requests_;
};

class ColorDialogRecorder
{
public:
    ColorDialogRecorder();
    ~ColorDialogRecorder();
    ColorDialogRecorder(const ColorDialogRecorder &) = delete;
    ColorDialogRecorder &operator=(const ColorDialogRecorder &) = delete;

    void Answer(std::optional<QColor> answer) { answers_.push_back(std::move(answer)); }
    const std::vector<QColor> &Requests() const { return requests_; }

private:
    ColorDialogHook previous_;
    std::deque<std::optional<QColor>> answers_;
    std::vector<QColor> requests_;
};

} // namespace ui
