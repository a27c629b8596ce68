#pragma once
// The grid pack's data-aware edit family (plain, number and lookup edits share this base):
// an edit shows its field of the current record, is read-only while the dataset browses,
// becomes editable when the dataset edits or inserts, and writes the field as the user
// types (and once more just before a post).
#include "platform/ui/DBControlLinkEh.h"

#include <QLineEdit>

class TCustomDBEditEh : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCustomDBEditEh(QWidget *parent = nullptr);
    ~TCustomDBEditEh() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    int Tag = 0;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.DataField(); }
    void SetDataField(const QString &name) { link_.SetDataField(name); }
    TField *Field() const { return link_.Field(); }
    TDataSet *DataSet() const { return link_.DataSet(); }
    // The edit's own read-only setting (the dataset's state adds to it).
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);

    // Writes what the edit holds into its field, in the field's own type, when the dataset
    // edits; raises with a message when the text is no value of that type.
    void UpdateData();
    // Shows the field's value again.
    void DataChanged();

protected:
    // How the field's value shows: for editing, or formatted for reading.
    virtual QString FieldText(bool forEditing) const;
    // Writes the edit's text into the field; raises when it is no value of the field's type.
    virtual void WriteField(TField *field);
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void SyncEditable();
    bool Editing() const { return link_.CanEdit(); }
    DBControlLinkEh &Link() { return link_; }
    const DBControlLinkEh &Link() const { return link_; }

private:
    void OnTextEdited();

    DBControlLinkEh link_;
    bool readOnly_ = false;
    bool pending_ = false; // typed text not yet taken by the field
};

class TDBEditEh : public TCustomDBEditEh
{
    Q_OBJECT
public:
    explicit TDBEditEh(QWidget *parent = nullptr) : TCustomDBEditEh(parent) {}
};
