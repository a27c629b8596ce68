#pragma once
// The grid's sort options: a default sort, the last sort kept in the grid's LASTSORT file,
// replacement rules for the sort columns and a jump to the first record after sorting.
// The grid holds one by value.
#include <QString>

class TCustomDBGridEh;
class TDataSource;

class TDBGridEhSortOptions
{
public:
    explicit TDBGridEhSortOptions(TCustomDBGridEh *aGrid);
    TDBGridEhSortOptions(const TDBGridEhSortOptions &) = delete;
    // Copies the published properties; the grid stays this object's own.
    TDBGridEhSortOptions &operator=(const TDBGridEhSortOptions &other);

    const QString &DefaultSort() const { return FDefaultSort; }
    void SetDefaultSort(const QString &value) { FDefaultSort = value; }
    const QString &ReplaceSort() const { return FReplaceSort; }
    void SetReplaceSort(const QString &value) { FReplaceSort = value; }
    bool SaveLastSort() const { return FSaveLastSort; }
    void SetSaveLastSort(bool value) { FSaveLastSort = value; }
    bool GotoFirstAfterSort() const { return FGotoFirstAfterSort; }
    void SetGotoFirstAfterSort(bool value) { FGotoFirstAfterSort = value; }

    TDataSource *GetDataSource() const;
    TCustomDBGridEh *Grid() const { return FGrid; }

    // Steps the grid runs: the data opened (the first sort), the sort markers changed by the
    // user (before the sort is applied), and the sort command text of EX_Sort_Exec.
    void DoLoadFirstSort();
    void DoSaveLastSort(const QString &aCmdStr);
    void BeforeApplySorting();
    bool ExecSortCommand(const QString &SortCommandList);

private:
    TCustomDBGridEh *FGrid;
    QString FDefaultSort;
    QString FReplaceSort;
    bool FSaveLastSort = false;
    bool FGotoFirstAfterSort = false;
};
