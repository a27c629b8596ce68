/*
 * Each recorder's constructor installs a hook lambda that captures `this` and keeps the hook it
 * replaced, and its destructor puts that hook back. Each hook stores the request and then takes
 * the next queued answer. When the queue is empty, a message box gets its default button and the
 * other dialogs get nullopt, which means cancelled.
 */
#include "common/TestHooks.h"

namespace ui {

MessageBoxRecorder::MessageBoxRecorder()
    : previous_(SetMessageBoxHook([this](const MessageBoxRequest &r) {
          requests_.push_back(r);
          if (answers_.empty())
              return r.defaultButton;
          const int answer = answers_.front();
          answers_.pop_front();
          return answer;
      }))
{
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // Recorders that live at the same time must be destroyed in reverse order of creation. If not,
    // this line reinstalls a hook that captures a recorder already destroyed.
    SetMessageBoxHook(std::move(previous_));
}

QStringList MessageBoxRecorder::Texts() const
{
    QStringList texts;
    for (const auto &r : requests_)
        texts.append(r.text);
    return texts;
}

FileDialogRecorder::FileDialogRecorder()
    : previous_(SetFileDialogHook([this](const FileDialogRequest &r) -> std::optional<FileDialogResult> {
          requests_.push_back(r);
          if (answers_.empty())
              return std::nullopt;
          const bool chosen = answers_.front().has_value();
          // The answer is copied out before pop_front, because pop_front destroys the front
          // element.
          const FileDialogResult answer = chosen ? *answers_.front() : FileDialogResult{};
          answers_.pop_front();
          return chosen ? std::optional<FileDialogResult>(answer) : std::nullopt;
      }))
{
}

FileDialogRecorder::~FileDialogRecorder()
{
    SetFileDialogHook(std::move(previous_));
}

} // namespace ui

namespace ui {

namespace {

// The deque holds optionals, so a queued nullopt (a cancel) and an empty queue both give nullopt.
template <class T>
std::optional<T> NextAnswer(std::deque<std::optional<T>> &answers)
{
    if (answers.empty())
        return std::nullopt;
    std::optional<T> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

FontDialogRecorder::FontDialogRecorder()
    : previous_(SetFontDialogHook([this](const FontChoice &initial) {
          requests_.push_back(initial);
          return NextAnswer(answers_);
      }))
{
}

FontDialogRecorder::~FontDialogRecorder()
{
    SetFontDialogHook(std::move(previous_));
}

ColorDialogRecorder::ColorDialogRecorder()
    : previous_(SetColorDialogHook([this](const QColor &initial) {
          requests_.push_back(initial);
          return NextAnswer(answers_);
      }))
{
}

ColorDialogRecorder::~ColorDialogRecorder()
{
    SetColorDialogHook(std::move(previous_));
}

} // namespace ui
