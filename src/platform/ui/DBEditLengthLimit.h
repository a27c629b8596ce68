#pragma once
// Data-aware edits stop typing and pasting at their text field's declared size, so the member sees the
// limit before saving. A value already stored longer than that (the engine does not enforce declared
// sizes) shows whole and may be shortened, never lengthened. Fields without a declared size have no limit.
#include <QString>
#include <QValidator>

class TField;

namespace ui {

// The declared size of a text field; 0 for no limit.
int TextLimitOf(const TField *field);

// What a change may keep: `after` is the text once the member typed, pasted or replaced into `before`.
// What stays of `before` stays, however long; the newly inserted characters are cut from their end so
// that the text is no longer than `limit` (or than what stayed). `cursor` moves to the end of what was kept.
QString ClampInsertion(const QString &before, const QString &after, int &cursor, int limit);

// The validator of a single-line edit: it never refuses; it turns line breaks and tabs into blanks,
// drops other control characters (OneLineText) and cuts the insertion at the limit.
class TextLimitValidator : public QValidator
{
public:
    explicit TextLimitValidator(QObject *parent) : QValidator(parent) {}

    int Limit() const { return limit_; }
    void SetLimit(int limit) { limit_ = limit; }
    // The edit's text as it stood before the change being validated.
    void SetAccepted(const QString &text) { accepted_ = text; }
    // While the edit puts up its field's value, whatever the field holds shows.
    void SetShowing(bool on) { showing_ = on; }

    State validate(QString &input, int &pos) const override;

private:
    int limit_ = 0;
    QString accepted_;
    bool showing_ = false;
};

} // namespace ui
