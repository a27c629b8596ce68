#pragma once
// The text of a statement kept as lines, as the client's code builds it (clear, add line by line,
// assign a list). A change tells its owner, so that a query closes and learns its new parameters.

#include <QString>
#include <QStringList>

#include <functional>

namespace db {

class SqlLines
{
public:
    void Clear() { Set({}); }
    void Add(const QString &line);
    void Assign(const QStringList &lines) { Set(lines); }
    void SetText(const QString &text);
    // The lines joined by line breaks.
    QString Text() const { return lines_.join(u'\n'); }
    const QStringList &Lines() const { return lines_; }
    int Count() const { return int(lines_.size()); }
    bool IsEmpty() const { return Text().trimmed().isEmpty(); }

    // Called after every change.
    std::function<void()> OnChange;

private:
    void Set(const QStringList &lines);
    QStringList lines_;
};

// The names of the ":name" parameters of a statement text, in order of first appearance, each once
// (compared without regard to case); quoted texts, quoted names and comments are skipped.
QStringList ParameterNames(const QString &sql);

} // namespace db
