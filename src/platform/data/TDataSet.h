#pragma once
// The dataset behaviour the client's forms are written against: states (inactive, browse, edit,
// insert), the actions with their before/after events (any before-event, and the new-record event,
// vetoes by throwing), navigation, locating, bookmarks, and the notification of the controls that show
// the data. Rows are kept in a column store (RecordStore); subclasses say where rows come from and where
// changes go (the memory table through its data driver, the query straight to the package).

#include "platform/data/DataSetListener.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RowSink.h"
#include "platform/data/TField.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// A saved record position. Valid across edits of other records and of this one; after a reload it
// finds its record again by the dataset's key fields, when the dataset has any.
struct TBookmark
{
    std::uint64_t epoch = 0;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    QStringList keyFields;
    QVariantList keyValues;
    bool IsEmpty() const { return epoch == 0; }
};

using TDataSetNotifyEvent = std::function<void(TDataSet *)>;

namespace data {
class RecordProvider;
} // namespace data

class TDataSet
{
public:
    using Slot = data::RecordStore::Slot;
    static constexpr int NoRow = -1;

    explicit TDataSet(const QString &name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    const QString &Name() const { return name_; }
    void SetName(const QString &name) { name_ = name; }

    // Fields. Fields added while the dataset is closed are kept across close and open and take the
    // source's columns of the same name (ignoring case); without them the fields follow the source and
    // are dropped at close.
    int FieldCount() const { return int(fields_.size()); }
    TField *Fields(int index) const { return fields_[size_t(index)].get(); }
    TField *FindField(const QString &name) const;
    TField *FieldByName(const QString &name) const; // raises when missing
    TField *AddField(const QString &name, TFieldType type, int size = 0);
    void ClearFields();

    // State.
    TDataSetState State() const { return state_; }
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool active);
    void Open();
    void Close();
    bool Modified() const { return modified_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly); // also while open
    virtual bool CanModify() const { return Active() && !readOnly_; }

    // Records of the visible view, the cursor and navigation.
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const { return Active() ? int(view_.size()) : 0; }
    int RecNo() const { return cursor_ + 1; } // 1-based; 0 when there is no record
    void SetRecNo(int recNo);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);

    // Actions.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Reloads the rows and comes back to the current record (before/after-refresh events).
    void Refresh();
    // Reads the current record again from where it came from (a no-op where the source cannot).
    void RefreshRecord();
    // Posts a modified record, cancels an unmodified one.
    void CheckBrowseMode();
    // Lets the controls write their pending text into the fields.
    void UpdateRecord();

    // Finds the first record (all records, also under collapsed nodes, which are expanded) whose fields
    // (names separated by ';') equal the values (one value, or a QVariantList with one per field).
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = 0);
    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark &bookmark) const;
    void GotoBookmark(const TBookmark &bookmark); // raises when the record is gone

    // Control notification, counted.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    void AddListener(data::DataSetListener *listener);
    void RemoveListener(data::DataSetListener *listener);

    // The visible view, for grids: row N without moving the cursor.
    int ViewRowCount() const { return RecordCount(); }
    int CurrentRow() const { return cursor_; }
    QVariant ViewValue(int row, int fieldIndex) const;
    Slot ViewSlot(int row) const { return view_[size_t(row)]; }
    int RowOfSlot(Slot slot) const;
    // Any live record's value by slot (tree walks, sums over all records).
    QVariant SlotValue(Slot slot, int fieldIndex) const;
    bool HasCurrentRecord() const { return cursor_ >= 0; }
    Slot CurrentSlot() const { return view_[size_t(cursor_)]; }
    // A dataset that can feed a data driver and store its changes (the data-access query); none here.
    virtual data::RecordProvider *AsRecordProvider() { return nullptr; }
    // Bytes held by the row storage (benchmarks).
    std::size_t StorageBytes() const { return store_.BytesUsed(); }

    // Events.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord;

    // Used by TField.
    QVariant FieldValue(int fieldIndex) const;
    void SetFieldValue(TField *field, const QVariant &value);

protected:
    // One record on its way to where it is stored.
    struct RecordChange
    {
        data::RecordAction kind;
        std::vector<QVariant> oldValues; // as read (Null for a new record)
        std::vector<QVariant> newValues; // as edited; a subclass may refresh them
        std::vector<bool> changed;
    };

    // Whether the rows come from somewhere they can be read again (Refresh reloads only then).
    virtual bool HasRowSource() const { return true; }
    // Fills the rows (BindSourceColumns, then NewLoadedRecord and Store().Load per row).
    virtual void DoOpenCursor() {}
    virtual void DoCloseCursor() {}
    // Write-through of a posted or deleted record; raise to refuse (the record stays as it was).
    virtual void DoApplyChange(RecordChange &) {}
    // Re-reads a record; false when the source cannot.
    virtual bool DoFetchRecord(std::vector<QVariant> & /*values*/) { return false; }
    // Fields by which a bookmark finds its record after a reload.
    virtual QStringList BookmarkKeyFields() const { return {}; }
    // The visible view from the record order; the default shows every record in order.
    virtual void RebuildView();
    // Makes a record visible (expands its tree ancestors); the default has nothing hidden.
    virtual void RevealSlot(Slot) {}
    // After a post or a delete changed the records; true when the view was rebuilt.
    virtual bool RecordsChanged(Slot /*keepCurrent*/) { return false; }

    // Takes a source's rows straight into this dataset's storage (from DoOpenCursor).
    class RowLoader : public data::RowSink
    {
    public:
        explicit RowLoader(TDataSet &set) : set_(set) {}
        std::vector<int> Columns(const std::vector<data::FieldDef> &columns) override;
        void Row(const data::CellReader &row) override;

    private:
        TDataSet &set_;
        std::vector<std::pair<int, int>> pairs_; // source column, field
    };

    // For subclasses filling rows.
    std::vector<int> BindSourceColumns(const std::vector<data::FieldDef> &columns);
    data::RecordStore &Store() { return store_; }
    const data::RecordStore &Store() const { return store_; }
    Slot NewLoadedRecord();
    const std::vector<Slot> &Order() const { return order_; }
    std::vector<Slot> &MutableOrder() { return order_; }
    std::vector<Slot> &MutableView() { return view_; }
    void SetViewChanged(Slot keepCurrent); // after a subclass rebuilt the view
    void NotifyReset();
    void NotifyState();
    void Fire(const TDataSetNotifyEvent &event)
    {
        if (event)
            event(this);
    }
    bool IsPendingInsert(Slot slot) const { return state_ == dsInsert && slot == editSlot_; }

private:
    void CheckActive() const;
    void CheckEditing() const;
    void CheckCanModify() const;
    void CheckRequiredFields() const;
    void SetState(TDataSetState state);
    void ReloadRows();
    void ResetRows();
    void DropDynamicFields();
    void MoveCursorTo(int row, bool bof, bool eof);
    void GotoSlot(Slot slot);
    void DiscardEdit();
    void BeginInsert(bool atEnd);
    void BeginInsertAt(int viewRow, size_t orderPos);
    void RebuildRowIndex();
    int FindSlot(const std::vector<int> &fields, const QVariantList &values, TLocateOptions options) const;
    void Notify(const std::function<void(data::DataSetListener *)> &f);

    QString name_;
    std::vector<std::unique_ptr<TField>> fields_;
    size_t persistentFields_ = 0;
    TDataSetState state_ = dsInactive;
    bool readOnly_ = false;
    bool modified_ = false;
    bool bof_ = true;
    bool eof_ = true;
    int cursor_ = NoRow;
    data::RecordStore store_;
    std::vector<Slot> order_;    // all records in record order
    std::vector<Slot> view_;     // visible records
    std::vector<int> rowOfSlot_; // view row per slot, NoRow when hidden
    std::uint64_t epoch_ = 0;
    // Edit buffer.
    Slot editSlot_ = 0;
    Slot slotBeforeInsert_ = 0;
    bool hadRecordBeforeInsert_ = false;
    std::vector<QVariant> edit_;
    std::vector<QVariant> old_;
    std::vector<bool> changed_;
    // Notification.
    std::vector<data::DataSetListener *> listeners_;
    int disableCount_ = 0;
    TDataSetState stateAtDisable_ = dsInactive;
    bool changedWhileDisabled_ = false;
};
